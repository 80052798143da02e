/*
 * The constructor records what was already pending and the thread's old mask; the destructor
 * relies on both, so the two must run on the same thread.
 */
#include "devtools/SigpipeGuard.h"

#include <pthread.h>
#include <cerrno>
#include <ctime>

namespace orbisk::devtools {

namespace {

sigset_t OnlySigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

}  // namespace

SigpipeGuard::SigpipeGuard() {
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending is someone else's, and stays for them.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    const sigset_t sigpipe = OnlySigpipe();
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previousMask_);
}

SigpipeGuard::~SigpipeGuard() {
    if (broken_ && !wasPending_) {
        const sigset_t sigpipe = OnlySigpipe();
        const timespec now{0, 0};
        // The zero timeout makes this a poll: with nothing pending it fails with EAGAIN and the
        // loop ends.
        while (sigtimedwait(&sigpipe, nullptr, &now) == -1 && errno == EINTR) {
        }
    }
    // Unblocking before the drain above would deliver the signal.
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

}  // namespace orbisk::devtools
