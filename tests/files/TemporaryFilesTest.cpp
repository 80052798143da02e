/*
 * Checks that half-written files don't outlive their writer, whether a signal ends it, it is
 * killed outright or the writing is still going on. Most tests fork a child that writes a file,
 * learn over a pipe how far it has come, send it a signal and then look at its exit status and the
 * folder. The parent closes its own write end before reading, so a child that dies early gives end
 * of file instead of a hang. The entries of TemporaryFiles belong to the process, so the handlers
 * are installed in the child.
 */
#include "files/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "support/ChildWriter.h"
#include "support/TempDir.h"

namespace orbisk::files {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using test::ReadLine;

pid_t StartWriter(const std::string& target, int tell) {
    return test::StartWriterInChild(target, tell,
                                    [] { TemporaryFiles::UnlinkOnTerminationSignals(); });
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
        // Must hold before the kill below: a failed fork gives -1, and kill with -1 signals every
        // process the caller may signal.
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
        // The handler has to exit by itself, as a process ended by the signal's default action has
        // no exit status: SIGINT (2) gives 130, SIGTERM (15) gives 143.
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
    // Remove gives up the entry, not the file: kept must still be there after UnlinkAll.
    TemporaryFiles::Remove(TemporaryFiles::Add(kept));
    const int entry = TemporaryFiles::Add(open);
    ASSERT_GE(entry, 0);
    // A path of exactly kMaxPathBytes characters is already too long, and -1 says that it got no
    // entry.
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
    // The child inherits the ignored SIGHUP at the fork, so the parent must set it before this
    // call and can restore its own right after.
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
    // Had SIGHUP been handled, the child would have ended with 129 instead of 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(temporary));
}

// A signal that comes while a file takes its name with its record line ends the process only once
// both are on the disk: never a file without its line, as a batch that resumes would capture the
// page again beside it.
TEST(TemporaryFiles, ASignalWhileAFileTakesItsNameWaitsUntilItHasItsLine) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const TempDir dir;
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            TemporaryFiles::UnlinkOnTerminationSignals();
            AtomicFileWriter::Placement placement;
            placement.beforeNaming = [&] {
                // The empty line tells the parent that the naming has begun, so its signal falls
                // into the sleep below.
                if (::write(pipe[1], "\n", 1) != 1) {
                    ::_exit(99);
                }
                // Long enough for the signal to come before the line is written.
                ::usleep(300000);
                WriteBytes(dir.File("record"), "line");
            };
            // A signal held back and then lost would let the child run on to exit status 0, which
            // the parent's check tells from 128 plus the signal.
            AtomicFileWriter::WriteStream(
                dir.File("page.png"), [](std::ostream& out) { out << "picture"; }, placement);
            ::_exit(0);
        }
        ::close(pipe[1]);
        ASSERT_EQ(ReadLine(pipe[0]), "");
        ::close(pipe[0]);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(ReadBytes(dir.File("record")), "line");
        EXPECT_EQ(ReadBytes(dir.File("page.png")), "picture");
        // The record and the picture are the two entries; a leftover temporary file would make a
        // third.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
    }
}

// The temporary file of a writer started on target, in a child process left running.
std::string StartedWriter(const std::string& target, pid_t* child) {
    int pipe[2];
    // On failure child is left as it was, so callers start it at -1 and check it before any kill.
    if (::pipe(pipe) != 0) {
        return {};
    }
    *child = StartWriter(target, pipe[1]);
    ::close(pipe[1]);
    const std::string temporary = ReadLine(pipe[0]);
    ::close(pipe[0]);
    return temporary;
}

// A writer ended outright (SIGKILL, a crash, a power cut) leaves its hidden file for good; a batch
// starting in the folder removes it, but not the file of a writer still at work, nor any other.
TEST(AbandonedTemporaryFiles, AreRemovedUnlessAWriterStillHoldsThem) {
    const TempDir dir;
    pid_t killed = -1;
    const std::string abandoned = StartedWriter(dir.File("tall 140000.bmp"), &killed);
    ASSERT_GT(killed, 0);
    ::kill(killed, SIGKILL);
    // Once waitpid returns the writer is gone and can't count as still at work.
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    ASSERT_TRUE(fs::exists(abandoned));
    pid_t working = -1;
    const std::string held = StartedWriter(dir.File("page.png"), &working);
    ASSERT_GT(working, 0);
    const std::string earlier = dir.File(".old.png.5fxWmV");
    WriteBytes(earlier, "left by an earlier run");
    WriteBytes(dir.File("elsewhere.png"), "someone else's");
    // Its name fits the pattern of a temporary file, yet neither the link nor the file it points
    // to may go.
    fs::create_symlink(dir.File("elsewhere.png"), dir.File(".linked.png.5fxWmV"));
    // Each name misses the pattern of dot, target, dot and six letters or digits, or has an
    // unwanted target: .notes.txt.5fxWmV stands for notes.txt, .page.png.5fxWm ends in five
    // characters and .page.png.5fx-mV has a hyphen.
    const std::vector<std::string> others = {"page.png",          ".orbisk-batch",
                                             ".notes.txt.5fxWmV", ".page.png.5fxWm",
                                             ".page.png.5fx-mV",  "..png.5fxWmV.png"};
    for (const std::string& name : others) {
        WriteBytes(dir.File(name), name);
    }

    // The function is asked about the target, not the hidden name: .old.png.5fxWmV goes because
    // old.png ends in .png.
    AtomicFileWriter::RemoveAbandoned(dir.Path().string(), [](const std::string& target) {
        return target.ends_with(".png") || target.ends_with(".bmp");
    });

    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::is_symlink(dir.File(".linked.png.5fxWmV")));
    EXPECT_EQ(ReadBytes(dir.File("elsewhere.png")), "someone else's");
    for (const std::string& name : others) {
        EXPECT_EQ(ReadBytes(dir.File(name)), name) << name;
    }
    ::kill(working, SIGTERM);
    ASSERT_EQ(::waitpid(working, nullptr, 0), working);
    EXPECT_FALSE(fs::exists(held));
}

}  // namespace
}  // namespace orbisk::files
