/*
 * Runs a thread that sleeps until the deadline or until the destructor sets stopping_, wakes it
 * and joins it.
 */
#include "cli/core/Watchdog.h"

#include <unistd.h>

#include "cli/core/OwnStandardError.h"
#include "files/TemporaryFiles.h"

namespace orbisk::cli {

// thread_ is declared last, so the members Watch uses exist before it starts.
Watchdog::Watchdog(std::chrono::milliseconds limit, std::string message, int exitStatus)
    : message_(std::move(message)),
      exitStatus_(exitStatus),
      thread_(&Watchdog::Watch, this, std::chrono::steady_clock::now() + limit) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_one();
    thread_.join();
}

void Watchdog::Watch(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (stopped_.wait_until(lock, deadline, [this] { return stopping_; })) {
        return;
    }
    // The other threads are left as they are: nothing of theirs may be waited for.
    const ssize_t written =
        ::write(OwnStandardError::Descriptor(), message_.data(), message_.size());
    static_cast<void>(written);
    // Done here because _exit runs no destructors that could remove the files.
    files::TemporaryFiles::UnlinkAll();
    ::_exit(exitStatus_);
}

}  // namespace orbisk::cli
