#include "files/WritingJournal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "files/FileError.h"
#include "support/ChildWriter.h"
#include "support/TempDir.h"

namespace orbisk::files {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using test::ReadLine;

// The temporary file of a batch's writer on target, in a child process that keeps the folder's
// list and is then ended outright, as kill -9 ends a batch.
std::string AbandonedByAKilledBatch(const std::string& folder, const std::string& target) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return {};
    }
    // The child ends outright, with the list still its.
    const pid_t child = test::StartWriterInChild(
        target, pipe[1], [&] { new WritingJournal(folder); }, AtomicFileWriter::Link::Keep);
    ::close(pipe[1]);
    const std::string temporary = ReadLine(pipe[0]);
    ::close(pipe[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return temporary;
}

// Files of the user's that look like half-written ones by their names alone.
const std::vector<std::string> kLookAlikes = {".holiday.png.backup", ".holiday.png.abc123",
                                              ".x.jpg.ABCDEF",       ".report.bmp.zzzzzz",
                                              ".thumbs.png.123456",  ".index.html.5fxWmV"};

TEST(WritingJournal, RemovesWhatAKilledBatchWasWritingAndNoFileOfTheUsers) {
    const TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    for (const std::string& name : kLookAlikes) {
        WriteBytes(dir.File(name), name);
    }
    const std::string abandoned = AbandonedByAKilledBatch(folder, dir.File("Big.png"));
    ASSERT_TRUE(fs::exists(abandoned));
    // Its name, since given to a file of the user's: the list names another file.
    const std::string reused = AbandonedByAKilledBatch(folder, dir.File("Other.png"));
    ASSERT_TRUE(fs::exists(reused));
    fs::remove(reused);
    WriteBytes(reused, "the user's");

    WritingJournal journal(folder);
    journal.RemoveAbandoned();
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(ReadBytes(reused), "the user's");
    for (const std::string& name : kLookAlikes) {
        EXPECT_EQ(ReadBytes(dir.File(name)), name) << name;
    }
    EXPECT_EQ(ReadBytes(dir.File(WritingJournal::kFileName)), "");
}

// A folder no batch kept a list in holds nothing to remove, whatever its files are named.
TEST(WritingJournal, AFolderNoBatchWroteInKeepsEveryHiddenFile) {
    const TempDir dir;
    for (const std::string& name : kLookAlikes) {
        WriteBytes(dir.File(name), name);
    }
    WritingJournal journal(dir.Path().string());
    journal.RemoveAbandoned();
    for (const std::string& name : kLookAlikes) {
        EXPECT_EQ(ReadBytes(dir.File(name)), name) << name;
    }
}

// The list names each file while it is being written, with its identity, and is empty once none
// is.
TEST(WritingJournal, NamesTheFilesBeingWrittenOnlyWhileTheyAre) {
    const TempDir dir;
    const std::string list = dir.File(WritingJournal::kFileName);
    WritingJournal journal(dir.Path().string());
    {
        AtomicFileWriter first(dir.File("a.png"));
        AtomicFileWriter second(dir.File("b.png"));
        const std::string text = ReadBytes(list);
        for (const AtomicFileWriter* writer : {&first, &second}) {
            struct stat file = {};
            ASSERT_EQ(::stat(writer->TempPath().c_str(), &file), 0);
            const std::string name = " " + fs::path(writer->TempPath()).filename().string() + "\n";
            const size_t at = text.find(name);
            ASSERT_NE(at, std::string::npos) << text;
            const size_t start =
                text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
            EXPECT_EQ(text.substr(start, text.find(' ', start) - start),
                      std::to_string(file.st_ino))
                << text;
        }
        first.Commit();
        EXPECT_NE(ReadBytes(list), "");
    }
    EXPECT_EQ(ReadBytes(list), "");
    // A writer in another folder is no business of this list.
    fs::create_directory(dir.File("sub"));
    const AtomicFileWriter elsewhere(dir.File("sub/c.png"));
    EXPECT_EQ(ReadBytes(list), "");
}

// One batch at a time writes into a folder; the next may once the first has ended.
TEST(WritingJournal, ASecondKeeperOfTheFolderIsRefusedUntilTheFirstEnds) {
    const TempDir dir;
    {
        const WritingJournal first(dir.Path().string());
        try {
            const WritingJournal second(dir.Path().string());
            ADD_FAILURE() << "two batches keep the folder";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Error(), EBUSY);
            EXPECT_NE(
                std::string(e.what()).find("another batch is writing into " + dir.Path().string()),
                std::string::npos)
                << e.what();
        }
    }
    EXPECT_NO_THROW(WritingJournal{dir.Path().string()});
}

TEST(WritingJournal, AListThatIsALinkOrNotAFileIsRefusedAndLeftAsItIs) {
    enum class Planted { Link, NamedPipe, Folder };
    for (const Planted planted : {Planted::Link, Planted::NamedPipe, Planted::Folder}) {
        SCOPED_TRACE(int(planted));
        const TempDir dir;
        const std::string list = dir.File(WritingJournal::kFileName);
        WriteBytes(dir.File("notes.txt"), "someone else's");
        if (planted == Planted::Link) {
            fs::create_symlink(dir.File("notes.txt"), list);
        } else if (planted == Planted::NamedPipe) {
            ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
        } else {
            fs::create_directory(list);
        }
        EXPECT_THROW(WritingJournal{dir.Path().string()}, FileError);
        EXPECT_EQ(ReadBytes(dir.File("notes.txt")), "someone else's");
        EXPECT_EQ(fs::is_symlink(list), planted == Planted::Link);
    }
}

}  // namespace
}  // namespace orbisk::files
