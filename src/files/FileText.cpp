/*
 * Reads a whole file through raw descriptor calls, where O_NOFOLLOW makes the open fail on a
 * symbolic link.
 */
#include "files/FileText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orbisk::files {

std::string ReadFileNotFollowingLinks(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    std::string text;
    if (fd < 0) {
        return text;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, size_t(got));
        } else if (got == 0 || errno != EINTR) {
            // Leaves at end of file; a read interrupted by a signal (EINTR) goes round again.
            break;
        }
    }
    ::close(fd);
    return text;
}

}  // namespace orbisk::files
