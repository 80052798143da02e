#include "files/TemporaryFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace orbisk::files {

namespace {

// An entry is filled while Filling, visible to the handler once Held, and Claimed by the handler
// before it reads the path, so that the path is never rewritten under it.
enum State : int { kFree, kFilling, kHeld, kClaimed };

struct Entry {
    std::atomic<int> state{kFree};
    char path[TemporaryFiles::kMaxPathBytes];
};

static_assert(std::atomic<int>::is_always_lock_free);

Entry entries[TemporaryFiles::kCapacity];

static_assert(std::atomic<bool>::is_always_lock_free);

// The steps under way, and the signal that came meanwhile (0 for none).
std::atomic<int> stepsUnderWay{0};
std::atomic<int> signalCame{0};
std::atomic<bool> ending{false};

[[noreturn]] void UnlinkAndEnd(int signal) {
    // Only one thread ends the process; another that gets here waits for it.
    if (!ending.exchange(true)) {
        TemporaryFiles::UnlinkAll();
        ::_exit(128 + signal);
    }
    for (;;) {
        ::pause();
    }
}

extern "C" void UnlinkAndExit(int signal) {
    int none = 0;
    signalCame.compare_exchange_strong(none, signal);
    // The step that is under way ends the process once it is done.
    if (stepsUnderWay.load() > 0) {
        return;
    }
    UnlinkAndEnd(signalCame.load());
}

void HandleUnlessIgnored(int signal) {
    struct sigaction previous = {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = UnlinkAndExit;
    ::sigfillset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

int TemporaryFiles::Add(const std::string& path) noexcept {
    if (path.size() >= kMaxPathBytes) {
        return -1;
    }
    for (size_t i = 0; i < kCapacity; ++i) {
        int expected = kFree;
        if (entries[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(entries[i].path, path.c_str(), path.size() + 1);
            entries[i].state.store(kHeld);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TemporaryFiles::Remove(int entry) noexcept {
    if (entry < 0 || static_cast<size_t>(entry) >= kCapacity) {
        return;
    }
    // A handler that has claimed the entry is about to end the process; the entry stays its.
    int expected = kHeld;
    entries[entry].state.compare_exchange_strong(expected, kFree);
}

void TemporaryFiles::UnlinkAll() noexcept {
    for (Entry& entry : entries) {
        int expected = kHeld;
        if (entry.state.compare_exchange_strong(expected, kClaimed)) {
            ::unlink(entry.path);
        }
    }
}

TemporaryFiles::UninterruptedStep::UninterruptedStep() noexcept {
    stepsUnderWay.fetch_add(1);
    // A signal seen before this step began ends the process without it.
    if (const int signal = signalCame.load(); signal != 0) {
        if (stepsUnderWay.fetch_sub(1) == 1) {
            UnlinkAndEnd(signal);
        }
        for (;;) {
            ::pause();
        }
    }
}

TemporaryFiles::UninterruptedStep::~UninterruptedStep() {
    if (stepsUnderWay.fetch_sub(1) == 1) {
        if (const int signal = signalCame.load(); signal != 0) {
            UnlinkAndEnd(signal);
        }
    }
}

void TemporaryFiles::UnlinkOnTerminationSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        HandleUnlessIgnored(signal);
    }
}

}  // namespace orbisk::files
