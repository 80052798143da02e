/*
 * Moves standard error to another descriptor and puts /dev/null at descriptor 2. Keep copies the
 * old descriptor, redirects 2, points std::cerr at the copy through a DescriptorBuffer and stores
 * the copy's number last, for Descriptor to return.
 */
#include "cli/core/OwnStandardError.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <streambuf>

namespace orbisk::cli {

namespace {

// Read by the watchdog's thread, which may write its last line at any time.
std::atomic<int> own{STDERR_FILENO};

// Unbuffered, as standard error is: each line is out before the next step can fail.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type c) override {
        // An eof argument brings no character to write, and nothing is held back, so this reports
        // success.
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override {
        std::streamsize done = 0;
        while (done < size) {
            // write may take only part of the data, so the loop goes on from there; a count below
            // size tells the stream of a failure.
            const ssize_t written = ::write(fd_, data + done, size_t(size - done));
            if (written > 0) {
                done += written;
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        return done;
    }

private:
    int fd_;
};

}  // namespace

void OwnStandardError::Keep() {
    // A second run would copy descriptor 2 when it already leads to /dev/null.
    if (own != STDERR_FILENO) {
        return;
    }
    // The copy gets number 3 or higher, clear of the standard descriptors.
    const int kept = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (kept < 0) {
        return;
    }
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing < 0 || ::dup2(nothing, STDERR_FILENO) < 0) {
        if (nothing >= 0) {
            ::close(nothing);
        }
        ::close(kept);
        return;
    }
    ::close(nothing);
    // Static, because std::cerr goes on using the buffer after Keep returns.
    static DescriptorBuffer buffer(kept);
    std::cerr.rdbuf(&buffer);
    own = kept;
}

int OwnStandardError::Descriptor() {
    return own;
}

}  // namespace orbisk::cli
