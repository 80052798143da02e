#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>

namespace orbisk::test {

// The process's data size in bytes, as the kernel counts it against RLIMIT_DATA.
inline size_t DataSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmData:", 0) == 0) {
            return std::stoul(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// Runs body in a child process allowed only `headroom` bytes of data beyond what it has when it
// starts, and gives body's result as the child's exit status: 100 when body threw, 101 when the
// child ended otherwise. Thread stacks count against the limit, as on a machine whose memory is
// capped.
inline int ExitStatusUnderDataLimit(size_t headroom, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        return 101;
    }
    if (child == 0) {
        const rlim_t cap = DataSize() + headroom;
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_DATA, &limit);
        int status = 100;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    int wait = 0;
    if (::waitpid(child, &wait, 0) != child || !WIFEXITED(wait)) {
        return 101;
    }
    return WEXITSTATUS(wait);
}

}  // namespace orbisk::test
