#include "cli/core/Watchdog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "files/AtomicFileWriter.h"
#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

using namespace std::chrono_literals;

struct Ending {
    int status;  // the exit status; -1 when a signal ended the child
    std::string err;
};

// Runs body in a child process and gives back how it ended and what it wrote to standard error.
Ending InChild(const std::function<void()>& body) {
    int err[2];
    if (::pipe(err) != 0) {
        return {-2, {}};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        body();
        ::_exit(0);
    }
    ::close(err[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(Watchdog, EndsARunThatGoesOnPastItsLimitAndRemovesItsTemporaryFile) {
    const test::TempDir dir;
    const std::string target = dir.File("page.png");
    const Ending ending = InChild([&] {
        files::AtomicFileWriter writer(target);
        const Watchdog watchdog(100ms, "orbisk --capture: out of time\n");
        // Stands for a nested event loop that never returns.
        std::this_thread::sleep_for(600s);
    });
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(ending.err, "orbisk --capture: out of time\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(Watchdog, LeavesARunThatEndsInTimeAlone) {
    const Ending ending = InChild([] {
        {
            const Watchdog watchdog(100ms, "out of time\n");
            // ended here, long before its time is up
        }
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.err, "");
}

}  // namespace
}  // namespace orbisk::cli
