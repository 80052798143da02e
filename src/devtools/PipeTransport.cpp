/*
 * Carries messages, each ended by a NUL byte, over two non-blocking pipe ends, with poll() keeping
 * the waits within the caller's deadline. Receive first looks in the buffer, then waits, reads and
 * looks again, so messages already read are handed out before the end of the pipe is reported. The
 * buffer holds size_ bytes, of which the first scanned_ are known to have no NUL. A send that
 * stops partway bars later sends, while a message that is too large is skipped and receiving can
 * go on.
 */
#include "devtools/PipeTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devtools/DevToolsError.h"
#include "devtools/SigpipeGuard.h"

namespace orbisk::devtools {

namespace {

constexpr size_t kFirstBufferBytes = size_t{64} << 10;

// A blocking read or write could outlast the deadline; non-blocking ones fail with EAGAIN and
// leave the waiting to poll(). The flags are read first so that the others stay set.
void MakeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        throw DevToolsError::Ended("its pipe could not be used", errno);
}

DevToolsError PipeClosed(int error = 0) {
    return DevToolsError::Ended("its pipe closed", error);
}

}  // namespace

PipeTransport::PipeTransport(UniqueFd readEnd, UniqueFd writeEnd, size_t maxMessageBytes,
                             int peerEnded)
    : readEnd_(std::move(readEnd)),
      writeEnd_(std::move(writeEnd)),
      maxMessageBytes_(maxMessageBytes),
      peerEnded_(peerEnded) {
    MakeNonBlocking(readEnd_.Get());
    MakeNonBlocking(writeEnd_.Get());
}

PipeTransport::~PipeTransport() = default;

void PipeTransport::Send(std::string_view message, Deadline deadline) {
    if (writeCutShort_ || !writeEnd_.Valid())
        throw DevToolsError::Ended("a message to it was cut short");
    WriteAll(message.data(), message.size(), deadline, false);
    // The one byte of "" is the NUL that ends the message. If it times out, the message counts as
    // cut short even though this call wrote nothing, unless the message was empty.
    WriteAll("", 1, deadline, !message.empty());
}

void PipeTransport::WriteAll(const char* data, size_t size, Deadline deadline,
                             bool messageStarted) {
    // Writing to a pipe that nobody reads raises SIGPIPE, which by default ends the process.
    SigpipeGuard guard;
    size_t written = 0;
    while (written < size) {
        // May take only a part: of 100000 bytes with room for 65536, the rest waits in poll()
        // until the peer has read some.
        const ssize_t n = ::write(writeEnd_.Get(), data + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            guard.NoteBrokenPipe();
            throw PipeClosed(EPIPE);
        }
        if (n < 0 && errno != EAGAIN)
            throw DevToolsError::Ended("its pipe failed", errno);
        pollfd ready{writeEnd_.Get(), POLLOUT, 0};
        const int polled = ::poll(&ready, 1, deadline.PollMilliseconds());
        // An interrupted poll() goes round to write again, and so does an error on the pipe, which
        // that write then reports.
        if (polled < 0 && errno != EINTR)
            throw DevToolsError::Ended("its pipe failed", errno);
        if (polled == 0) {
            // The peer would read the rest of this message as the start of the next one.
            writeCutShort_ = messageStarted || written > 0;
            throw DevToolsError::OutOfTime("a message sent to it");
        }
    }
}

std::string PipeTransport::Receive(Deadline deadline) {
    for (;;) {
        if (std::optional<std::string> message = TakeBufferedMessage())
            return *std::move(message);
        if (readEnded_)
            throw PipeClosed();
        WaitUntilReadable(deadline);
        ReadAvailable();
    }
}

std::optional<std::string> PipeTransport::TakeBufferedMessage() {
    while (size_ > scanned_) {
        // Starts after the bytes already searched, so a long message arriving in many pieces is
        // not searched from its start each time.
        const void* nul = std::memchr(buffer_.get() + scanned_, '\0', size_ - scanned_);
        if (nul == nullptr) {
            scanned_ = size_;
            break;
        }
        // For "{}", NUL, "{" the length is 2; Consume(3) drops the NUL too and leaves the 1 byte
        // of the next message.
        const size_t length = static_cast<const char*>(nul) - buffer_.get();
        // This NUL ends the message that was too large: its tail is dropped and the search goes on
        // with the next message.
        if (skipping_) {
            skipping_ = false;
            Consume(length + 1);
            continue;
        }
        std::string message(buffer_.get(), length);
        Consume(length + 1);
        return message;
    }
    if (skipping_) {
        size_ = scanned_ = 0;
    } else if (size_ > maxMessageBytes_) {
        // No NUL in more than maxMessageBytes_ bytes proves the message too large: with a limit of
        // 10, a full message and its NUL fit in 11 bytes. The error is thrown once; later calls
        // discard the rest up to the NUL.
        skipping_ = true;
        size_ = scanned_ = 0;
        throw DevToolsError::TooLarge(maxMessageBytes_);
    }
    return std::nullopt;
}

void PipeTransport::Consume(size_t bytes) {
    std::memmove(buffer_.get(), buffer_.get() + bytes, size_ - bytes);
    size_ -= bytes;
    // What moved to the front has not been searched yet.
    scanned_ = 0;
}

void PipeTransport::WaitUntilReadable(Deadline deadline) {
    for (;;) {
        // Without a descriptor for the peer's end, only the pipe is polled.
        pollfd ready[2] = {{readEnd_.Get(), POLLIN, 0}, {peerEnded_, POLLIN, 0}};
        const int polled = ::poll(ready, peerEnded_ >= 0 ? 2 : 1, deadline.PollMilliseconds());
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            throw DevToolsError::Ended("its pipe failed", errno);
        if (polled == 0)
            throw DevToolsError::OutOfTime("a message");
        // The pipe comes first, since both may be ready at once and the peer's last messages must
        // still be read. A hang-up counts too, and the read then finds the end.
        if (ready[0].revents != 0)
            return;
        // Whatever the peer wrote before it ended would have made the pipe readable.
        readEnded_ = true;
        throw PipeClosed();
    }
}

void PipeTransport::ReadAvailable() {
    // There must be room, because a read of 0 bytes returns 0 and would be taken for the end of
    // the pipe.
    MakeRoomToRead();
    for (;;) {
        const ssize_t n = ::read(readEnd_.Get(), buffer_.get() + size_, capacity_ - size_);
        if (n > 0) {
            size_ += static_cast<size_t>(n);
            return;
        }
        if (n == 0) {
            // Only noted here; Receive then throws, and a message left without its NUL is never
            // handed out.
            readEnded_ = true;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return;
        throw DevToolsError::Ended("its pipe failed", errno);
    }
}

// The buffer grows by doubling up to one byte over the limit, which is enough to tell that a
// message is too large: it never holds more than that.
void PipeTransport::MakeRoomToRead() {
    if (size_ < capacity_)
        return;
    const size_t ceiling = maxMessageBytes_ + 1;
    // With a limit of 100000 the capacity goes from 0 to 65536 and then to 100001, not 131072. A
    // buffer that full is emptied by TakeBufferedMessage before the next read, so growth is not
    // asked for beyond the ceiling.
    const size_t wanted = std::min(std::max(capacity_ * 2, kFirstBufferBytes), ceiling);
    auto grown = std::make_unique_for_overwrite<char[]>(wanted);
    if (size_ > 0)
        std::memcpy(grown.get(), buffer_.get(), size_);
    buffer_ = std::move(grown);
    capacity_ = wanted;
}

}  // namespace orbisk::devtools
