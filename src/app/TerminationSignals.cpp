/*
 * Carries a signal from its handler to Qt code through a pipe that every handler shares. The
 * constructor makes the pipe first and installs the handlers last, so a handler has a descriptor
 * to write to from its first call.
 */
#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void WriteToPipe(int signal) {
    // The handler may interrupt code that is about to read errno, so write must not leave its own
    // value there.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that will close the program.
    const ssize_t written = ::write(signalPipe[1], &number, 1);
    static_cast<void>(written);
    errno = savedErrno;
}

void HandleUnlessIgnored(int signal) {
    struct sigaction previous = {};
    // Given no new action, sigaction only reports the present one; under nohup, for example,
    // SIGHUP stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = WriteToPipe;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so that a full pipe cannot stall the handler and ReadSignal's loop ends once
    // the pipe is empty.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make the pipe for termination signals");
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignal);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        HandleUnlessIgnored(signal);
}

void TerminationSignals::ReadSignal() {
    unsigned char number = 0;
    while (::read(signalPipe[0], &number, 1) == 1)
        emit Received(number);
}
