#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "files/AtomicFileWriter.h"

namespace orbisk::test {

// One line read from fd, without its line break.
inline std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

// A child process that runs setUp, starts writing target, tells its temporary path through the
// pipe tell, and waits to be signalled, as a batch at work would.
inline pid_t StartWriterInChild(
    const std::string& target, int tell, const std::function<void()>& setUp = {},
    files::AtomicFileWriter::Link link = files::AtomicFileWriter::Link::WriteThrough) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (setUp) {
            setUp();
        }
        files::AtomicFileWriter writer(target, link);
        const std::string path = writer.TempPath() + "\n";
        if (::write(tell, path.data(), path.size()) != static_cast<ssize_t>(path.size())) {
            ::_exit(99);
        }
        for (;;) {
            ::pause();
        }
    }
    return child;
}

}  // namespace orbisk::test
