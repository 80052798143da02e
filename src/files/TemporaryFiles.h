#pragma once

#include <cstddef>
#include <string>

namespace orbisk::files {

// The temporary files being written, kept where a signal handler can reach them: an interrupted
// command removes them before it ends, instead of leaving half-written files beside their
// targets. The table has a fixed size and is reached through lock-free atomics only, because a
// handler may run on any thread, in the middle of any call.
class TemporaryFiles {
public:
    static constexpr size_t kCapacity = 32;
    static constexpr size_t kMaxPathBytes = 4096;

    // Notes a file just created; the number given back removes the note. -1 when the table is
    // full or the path too long, and then the file is not removed on a signal.
    static int Add(const std::string& path) noexcept;
    static void Remove(int entry) noexcept;

    // Removes every noted file. Async-signal-safe; the notes are used up.
    static void UnlinkAll() noexcept;

    // From now on SIGINT, SIGTERM and SIGHUP remove the noted files and end the process with
    // status 128 + the signal's number. A signal the process was started ignoring stays ignored.
    static void UnlinkOnTerminationSignals();

    // A step that such a signal must not cut in two, on any thread: a file taking its name
    // together with the line that records it. A signal that comes meanwhile ends the process as
    // soon as every step under way has ended; a step begun once a signal has come waits for the
    // end instead of running.
    class UninterruptedStep {
    public:
        UninterruptedStep() noexcept;
        ~UninterruptedStep();
        UninterruptedStep(const UninterruptedStep&) = delete;
        UninterruptedStep& operator=(const UninterruptedStep&) = delete;
    };
};

}  // namespace orbisk::files
