#include "files/InputFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "files/InputError.h"

namespace orbisk::files {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

int OpenForReading(const std::string& path, int flags) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

// A pipe of the shell's (<(command), /dev/stdin) is never waited for on open, only a named one.
bool IsNamedPipe(int fd) {
    struct stat entry = {};
    struct statfs system = {};
    return ::fstat(fd, &entry) == 0 && S_ISFIFO(entry.st_mode) && ::fstatfs(fd, &system) == 0 &&
           system.f_type != PIPEFS_MAGIC;
}

bool HasDataWaiting(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

}  // namespace

InputFile::InputFile(const std::string& path, const std::function<void()>& waitingForWriter)
    : buffer_(kBufferBytes) {
    // Not blocking, so that a named pipe without a writer is told of before it is waited for.
    fd_ = OpenForReading(path, O_NONBLOCK);
    if (fd_ < 0) {
        throw InputError::Unreadable(errno);
    }
    struct stat entry = {};
    if (::fstat(fd_, &entry) != 0 || S_ISDIR(entry.st_mode)) {
        const int reason = S_ISDIR(entry.st_mode) ? EISDIR : errno;
        ::close(fd_);
        throw InputError::Unreadable(reason);
    }
    if (IsNamedPipe(fd_)) {
        WaitForAWriterIfNone(path, waitingForWriter);
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int reason = errno;
        ::close(fd_);
        throw InputError::Unreadable(reason);
    }
}

InputFile::InputFile(int descriptor) : fd_(descriptor), owned_(false), buffer_(kBufferBytes) {}

InputFile::~InputFile() {
    if (owned_ && fd_ >= 0) {
        ::close(fd_);
    }
}

void InputFile::WaitForAWriterIfNone(const std::string& path,
                                     const std::function<void()>& waiting) {
    if (HasDataWaiting(fd_)) {
        return;
    }
    // Without a writer a read ends at once; with one that has not written yet it would wait.
    const ssize_t got = ::read(fd_, buffer_.data(), 1);
    if (got == 1) {
        setg(buffer_.data(), buffer_.data(), buffer_.data() + 1);  // written meanwhile
        return;
    }
    if (got < 0) {
        return;  // EAGAIN: a writer holds the pipe open
    }
    if (waiting) {
        waiting();
    }
    // A blocking open of a named pipe returns once a writer opens it.
    const int blocking = OpenForReading(path, 0);
    if (blocking < 0) {
        const int reason = errno;
        ::close(fd_);
        throw InputError::Unreadable(reason);
    }
    ::close(fd_);
    fd_ = blocking;
}

std::string InputFile::ReadAll(size_t limit) {
    std::string text;
    while (sgetc() != traits_type::eof()) {
        const size_t have = size_t(egptr() - gptr());
        if (have > limit - text.size()) {
            throw InputError::TooLarge(limit);
        }
        text.append(gptr(), have);
        setg(eback(), egptr(), egptr());
    }
    return text;
}

InputFile::int_type InputFile::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(*gptr());
        }
        if (got == 0) {
            return traits_type::eof();
        }
        if (errno != EINTR) {
            throw InputError::Unreadable(errno);
        }
    }
}

}  // namespace orbisk::files
