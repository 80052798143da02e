#include "TemporaryFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AtomicFileWriter.h"
#include "TempDir.h"

namespace orbisk::files {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A child process that starts writing target, tells its temporary path through the pipe, and
// waits to be signalled.
pid_t StartWriter(const std::string& target, int tell) {
    const pid_t child = ::fork();
    if (child == 0) {
        TemporaryFiles::UnlinkOnTerminationSignals();
        AtomicFileWriter writer(target);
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

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

TEST(TemporaryFiles, ATerminationSignalRemovesTheFileBeingWrittenAndEndsWith128PlusTheSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const TempDir dir;
        const std::string target = dir.File("image.png");
        WriteBytes(target, "old");
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = StartWriter(target, pipe[1]);
        ASSERT_GT(child, 0);
        ::close(pipe[1]);
        const std::string temporary = ReadLine(pipe[0]);
        ::close(pipe[0]);
        ASSERT_FALSE(temporary.empty());
        EXPECT_TRUE(fs::exists(temporary));

        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(ReadBytes(target), "old");
    }
}

TEST(TemporaryFiles, OnlyFilesStillBeingWrittenAreRemoved) {
    const TempDir dir;
    const std::string kept = dir.File("kept");
    const std::string open = dir.File("open");
    WriteBytes(kept, "kept");
    WriteBytes(open, "open");
    TemporaryFiles::Remove(TemporaryFiles::Add(kept));
    const int entry = TemporaryFiles::Add(open);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(TemporaryFiles::Add(std::string(TemporaryFiles::kMaxPathBytes, 'x')), -1);
    TemporaryFiles::UnlinkAll();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(open));
    TemporaryFiles::Remove(entry);
}

TEST(TemporaryFiles, ASignalTheProcessIgnoresStaysIgnored) {
    const TempDir dir;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::signal(SIGHUP, SIG_IGN);
    const pid_t child = StartWriter(dir.File("image.png"), pipe[1]);
    ::signal(SIGHUP, SIG_DFL);
    ::close(pipe[1]);
    const std::string temporary = ReadLine(pipe[0]);
    ::close(pipe[0]);
    ::kill(child, SIGHUP);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(temporary));
}

}  // namespace
}  // namespace orbisk::files
