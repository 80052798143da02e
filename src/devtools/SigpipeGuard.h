#pragma once

#include <signal.h>

namespace orbisk::devtools {

// Keeps a write to a pipe whose reader has gone from ending the process with SIGPIPE, without
// touching the process's signal dispositions (which belong to the program, and to other
// threads): for its lifetime SIGPIPE is blocked in the calling thread, and a SIGPIPE that one of
// its writes raised is taken off the thread's pending signals before the mask is restored. The
// write itself fails with EPIPE, which the caller reports.
class SigpipeGuard {
public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

    // A write under this guard failed with EPIPE, so it raised a SIGPIPE to be taken back.
    void NoteBrokenPipe() { broken_ = true; }

private:
    sigset_t previousMask_;
    bool wasPending_ = false;
    bool broken_ = false;
};

}  // namespace orbisk::devtools
