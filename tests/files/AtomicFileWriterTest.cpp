/*
 * Checks that a file is written whole under its name or not at all, and that a failed write leaves
 * the folder as it was. Most tests go through WriteStream, which hands a stream to a callback;
 * some hold an AtomicFileWriter themselves, to change the folder between its construction and
 * Commit. They compare a sorted Listing of the test folder with the expected names, so a forgotten
 * temporary file fails them. The groups cover links at the target, names taken by others, modes
 * and the umask, refused targets, failing encoders, a full disk and very long names.
 */
#include "files/AtomicFileWriter.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace orbisk::files {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::SmallTmpfs;
using test::TempDir;
using test::WriteBytes;

// Writes with the default placement, under which a link at the path is followed to its file.
void WriteText(const std::string& path, const std::string& text) {
    AtomicFileWriter::WriteStream(path, [&text](std::ostream& out) { out << text; });
}

// Goes down through the subfolders but gives each name relative to the top one, such as
// "real/page.png", so that lists do not depend on where the test folder lies.
void AddNames(const fs::path& folder, const fs::path& root, std::vector<std::string>& names) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(root).string());
        // Links are listed, not followed: some under test are dangling or loop.
        if (fs::is_directory(entry.symlink_status()))
            AddNames(entry.path(), root, names);
    }
}

// Every name under the folder, so that a left-over temporary file shows up, hidden or not.
std::vector<std::string> Listing(const TempDir& dir) {
    std::vector<std::string> names;
    AddNames(dir.Path(), dir.Path(), names);
    std::sort(names.begin(), names.end());
    return names;
}

// Follows links, so it gives the mode of the file a link leads to.
mode_t ModeOf(const std::string& path) {
    struct stat st = {};
    // Throws instead of returning 0, which could be mistaken for a file without permissions.
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("stat failed: " + path);
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type: 0100644
    // becomes 0644.
    return st.st_mode & 07777;
}

// One arrangement of links that lead from page.png to real/page.png.
struct LinkCase {
    const char* name;
    // The form of the path in the link that names the target; in a chain, the link from page.png
    // to second.png is relative all the same.
    bool absolute;
    bool targetExists;
    // page.png then leads to second.png, and that one to the target.
    bool throughSecondLink;
};

// GoogleTest finds this by the argument's type and prints the name of the case in place of its raw
// bytes. It has to stay in the namespace of the struct.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(WriteThroughLink, ReplacesTheFileTheLinkNamesAndKeepsTheLink) {
    const TempDir dir;
    // The target lies in a different folder from the link, so a new file put beside the link, or a
    // temporary one left in either place, appears in the listing.
    fs::create_directory(dir.Path() / "real");
    const std::string target = dir.File("real/page.png");
    if (GetParam().targetExists)
        WriteBytes(target, "old");
    const std::string link = dir.File("page.png");
    // The relative form counts from the folder of the link, not from the directory the test runs
    // in.
    const fs::path pointsTo = GetParam().absolute ? fs::path(target) : fs::path("real/page.png");
    if (GetParam().throughSecondLink) {
        fs::create_symlink(pointsTo, dir.File("second.png"));
        fs::create_symlink("second.png", link);
    } else {
        fs::create_symlink(pointsTo, link);
    }
    const auto before = Listing(dir);

    WriteText(link, "new");

    // Had the new file been renamed over the link, the content read through page.png would be
    // right but the link gone; hence the separate checks of link and target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
    auto expected = before;
    // Through a dangling link the target is created, and it is the one name that may be added.
    // Listing is sorted, so the expected list is sorted again.
    if (!GetParam().targetExists) {
        expected.push_back("real/page.png");
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(Listing(dir), expected);
}

// The case names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, each name once.
INSTANTIATE_TEST_SUITE_P(Cases, WriteThroughLink,
                         testing::Values(LinkCase{"RelativeLink", false, true, false},
                                         LinkCase{"AbsoluteLink", true, true, false},
                                         LinkCase{"ChainOfLinks", false, true, true},
                                         LinkCase{"DanglingLink", false, false, false},
                                         LinkCase{"DanglingChain", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the link leads to, and whether it is there before the writer or is put there between its
// construction and Commit.
struct ReplacedLinkCase {
    const char* name;
    bool leadsToAFile;
    bool plantedAfterTheWriterStarted;
};

void PrintTo(const ReplacedLinkCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceLink : public testing::TestWithParam<ReplacedLinkCase> {};

// A name a program chose in a folder others may write in: the link found there, or planted once
// the writer had started, gives way to the file, and what it leads to is never written.
TEST_P(ReplaceLink, TheLinkGivesWayToTheFileAndWhatItLeadsToIsLeftAlone) {
    const TempDir dir;
    fs::create_directory(dir.Path() / "elsewhere");
    const std::string elsewhere = dir.File("elsewhere/victim.png");
    if (GetParam().leadsToAFile) {
        WriteBytes(elsewhere, "someone else's");
    }
    const std::string target = dir.File("page.png");
    if (!GetParam().plantedAfterTheWriterStarted) {
        fs::create_symlink(elsewhere, target);
    }
    // Everything the writer finds out about the name here is out of date in the planted cases,
    // where the link appears on the next lines. Commit has to deal with what is there by then.
    AtomicFileWriter writer(target, AtomicFileWriter::Link::Replace);
    if (GetParam().plantedAfterTheWriterStarted) {
        fs::create_symlink(elsewhere, target);
    }
    // The bytes go straight to the writer's descriptor, as from a program with no stream; they get
    // the target's name at Commit.
    ASSERT_EQ(::write(writer.Descriptor(), "new", 3), 3);
    writer.Commit();

    // symlink_status looks at the name itself. The plain status would follow a link and call it a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(ReadBytes(target), "new");
    if (GetParam().leadsToAFile) {
        EXPECT_EQ(ReadBytes(elsewhere), "someone else's");
    }
    // In the dangling cases this also shows that elsewhere/victim.png was not created by writing
    // through the link.
    EXPECT_EQ(Listing(dir),
              GetParam().leadsToAFile
                  ? (std::vector<std::string>{"elsewhere", "elsewhere/victim.png", "page.png"})
                  : (std::vector<std::string>{"elsewhere", "page.png"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceLink,
                         testing::Values(ReplacedLinkCase{"LinkToAFile", true, false},
                                         ReplacedLinkCase{"DanglingLink", false, false},
                                         ReplacedLinkCase{"PlantedLinkToAFile", true, true},
                                         ReplacedLinkCase{"PlantedDanglingLink", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What may stand at the name to be written; used for the time before the writer starts and for the
// time after.
enum class AtTheName { Nothing, AFile, ALinkToAFile, ADanglingLink };

struct KeptCase {
    const char* name;
    AtTheName before;  // when the writer starts
    AtTheName after;   // put there once it has started
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepWhatIsThere : public testing::TestWithParam<KeptCase> {};

// Puts the given thing at the target. For a dangling link the file elsewhere is not created, so it
// would exist later only if something had written through the link.
void Put(AtTheName what, const std::string& target, const std::string& elsewhere) {
    switch (what) {
        case AtTheName::Nothing:
            break;
        case AtTheName::AFile:
            WriteBytes(target, "someone else's");
            break;
        case AtTheName::ALinkToAFile:
            WriteBytes(elsewhere, "someone else's");
            fs::create_symlink(elsewhere, target);
            break;
        case AtTheName::ADanglingLink:
            fs::create_symlink(elsewhere, target);
            break;
    }
}

// A name the program chose free in a folder others write in: whatever takes it, before the
// writer starts or while it writes, stays as it is, and the write fails with EEXIST leaving no
// file of its own.
TEST_P(KeepWhatIsThere, NothingAtTheNameIsReplacedAndTheWriteFailsWithEexist) {
    const TempDir dir;
    const std::string target = dir.File("page.png");
    const std::string elsewhere = dir.File("victim.png");
    Put(GetParam().before, target, elsewhere);
    // Stays false when the constructor or Commit throws. Either may find the name taken, so the
    // test accepts the error from both and checks its reason.
    bool named = false;
    try {
        AtomicFileWriter writer(target, AtomicFileWriter::Link::Keep);
        // Runs while the writer is open, so the name that was free at the start is taken by the
        // time of Commit.
        Put(GetParam().after, target, elsewhere);
        ASSERT_EQ(::write(writer.Descriptor(), "new", 3), 3);
        writer.Commit();
        named = true;
    } catch (const FileError& e) {
        EXPECT_EQ(e.Error(), EEXIST) << e.what();
    }
    // A case with nothing before and nothing after is the one that must succeed.
    const bool taken =
        GetParam().before != AtTheName::Nothing || GetParam().after != AtTheName::Nothing;
    EXPECT_EQ(named, !taken);
    if (!taken) {
        EXPECT_EQ(ReadBytes(target), "new");
        return;
    }
    // At most one of the two is set in the cases below, so that one is what must still be there.
    const AtTheName there =
        GetParam().before != AtTheName::Nothing ? GetParam().before : GetParam().after;
    // A link has to remain a link, and a file a file.
    EXPECT_EQ(fs::is_symlink(target), there != AtTheName::AFile);
    // A dangling link has nothing behind it to read; the listing below shows that nothing was
    // created there.
    if (there != AtTheName::ADanglingLink) {
        EXPECT_EQ(ReadBytes(target), "someone else's");
    }
    // The name itself is listed in each case, since a dangling link counts as a name too. Either a
    // temporary file or a victim.png behind the dangling link would be one too many.
    std::vector<std::string> expected = {"page.png"};
    if (there == AtTheName::ALinkToAFile) {
        expected.push_back("victim.png");
    }
    EXPECT_EQ(Listing(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepWhatIsThere,
    testing::Values(KeptCase{"FreeName", AtTheName::Nothing, AtTheName::Nothing},
                    KeptCase{"FileBefore", AtTheName::AFile, AtTheName::Nothing},
                    KeptCase{"DanglingLinkBefore", AtTheName::ADanglingLink, AtTheName::Nothing},
                    KeptCase{"FileMeanwhile", AtTheName::Nothing, AtTheName::AFile},
                    KeptCase{"LinkMeanwhile", AtTheName::Nothing, AtTheName::ALinkToAFile},
                    KeptCase{"DanglingLinkMeanwhile", AtTheName::Nothing,
                             AtTheName::ADanglingLink}),
    [](const auto& info) { return std::string(info.param.name); });

// What goes with the file (a batch's record line) is told whether the file took its name; what it
// raises leaves no file.
TEST(NamingCompanion, HearsWhetherTheFileTookItsNameAndCanStopIt) {
    const TempDir dir;
    std::vector<std::string> heard;
    // The placement carries the link rule and the two callbacks, and is used for all three writes
    // below.
    AtomicFileWriter::Placement placement(AtomicFileWriter::Link::Keep);
    placement.beforeNaming = [&] { heard.push_back("before"); };
    placement.afterNaming = [&](bool named) { heard.push_back(named ? "named" : "not named"); };
    AtomicFileWriter::WriteStream(
        dir.File("a.png"), [](std::ostream& out) { out << "a"; }, placement);
    // The exact list shows the order, and that each callback ran once.
    EXPECT_EQ(heard, (std::vector<std::string>{"before", "named"}));

    heard.clear();
    {
        AtomicFileWriter writer(dir.File("b.png"), placement);
        // Takes the name after the writer has started. The companion hears "before", then the
        // naming fails under Link::Keep, and it hears "not named" so that it can take back what it
        // did.
        WriteBytes(dir.File("b.png"), "someone else's");
        EXPECT_THROW(writer.Commit(), FileError);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"before", "not named"}));

    placement.beforeNaming = [] { throw std::runtime_error("no room for the record's line"); };
    heard.clear();
    // An exception from beforeNaming stops the write before the file gets its name, and reaches
    // the caller.
    EXPECT_THROW(AtomicFileWriter::WriteStream(
                     dir.File("c.png"), [](std::ostream& out) { out << "c"; }, placement),
                 std::runtime_error);
    // The new beforeNaming adds nothing to the list, so an empty list means that afterNaming was
    // not called: the companion that failed is not told of an outcome.
    EXPECT_TRUE(heard.empty());
    // No c.png, and no temporary file from any of the three writes.
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(ReadBytes(dir.File("b.png")), "someone else's");
}

// A umask and perhaps a file already there, with the mode that the written file must have.
struct ModeCase {
    const char* name;
    mode_t umask;
    // Without a value there is no file at the path before the write.
    std::optional<mode_t> existingMode;
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

// The test process is single-threaded, so it may set the umask the writer must respect.
class FileMode : public testing::TestWithParam<ModeCase> {
protected:
    // The umask belongs to the whole process, so the old one is kept and put back after each case;
    // left changed, it would alter the modes of files made by later tests.
    void SetUp() override { previousUmask_ = ::umask(GetParam().umask); }
    void TearDown() override { ::umask(previousUmask_); }

private:
    mode_t previousUmask_ = 0;
};

// A new file gets 0666 without the bits of the umask: under 022 that is 0644, under 077 it is
// 0600. A replaced file keeps its own mode even where the umask would take bits away: 0664 under
// 077 stays 0664.
TEST_P(FileMode, NewFileFollowsTheUmaskAndReplacedFileKeepsItsMode) {
    const TempDir dir;
    const std::string path = dir.File("page.png");
    // The mode is set with chmod after the file is written, because chmod ignores the umask and
    // creating a file does not.
    if (GetParam().existingMode) {
        WriteBytes(path, "old");
        ::chmod(path.c_str(), *GetParam().existingMode);
    }
    WriteText(path, "new");
    EXPECT_EQ(ModeOf(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileMode,
                         testing::Values(ModeCase{"NewUnderUmask022", 022, std::nullopt, 0644},
                                         ModeCase{"NewUnderUmask077", 077, std::nullopt, 0600},
                                         ModeCase{"NewUnderUmask000", 0, std::nullopt, 0666},
                                         ModeCase{"Existing0600", 022, 0600, 0600},
                                         ModeCase{"Existing0664", 077, 0664, 0664}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder in which the write must fail, and the errno that must be reported for it.
struct FailureCase {
    const char* name;
    // Prepares the folder and returns the path to write.
    std::function<std::string(const TempDir&)> prepare;
    int reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Root passes every permission check through CAP_DAC_OVERRIDE; without it in the effective set,
// as for any user, the modes decide. It stays permitted, so TearDown can take it back.
class FailedWrite : public testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        // Reads the sets of the calling thread, which pid 0 in the header stands for, and keeps
        // them for TearDown.
        ASSERT_EQ(::syscall(SYS_capget, &header_, saved_), 0) << std::strerror(errno);
        // Version 3 spreads the capabilities over two 32-bit parts. Both are copied, since capset
        // replaces the sets as a whole, and the other capabilities must stay.
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(saved_), std::end(saved_), std::begin(lowered));
        // The index picks the 32-bit part and the mask the bit in it. Just the effective set is
        // changed: a capability dropped from the permitted set could not be raised again.
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        ASSERT_EQ(::syscall(SYS_capset, &header_, lowered), 0) << std::strerror(errno);
    }
    void TearDown() override { ::syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
};

TEST_P(FailedWrite, NamesFileAndReasonAndLeavesTheFolderAsItWas) {
    const TempDir dir;
    const std::string path = GetParam().prepare(dir);
    // Taken after prepare, so the links and files it made count as the state to be kept.
    const auto before = Listing(dir);
    const std::string oldContent = ReadBytes(path);
    try {
        WriteText(path, "new");
        FAIL() << "the write succeeded";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The message has to hold the path as the caller gave it, not the name of a temporary
        // file.
        EXPECT_NE(message.find(path), std::string::npos) << message;
        // The system's wording comes last, after a colon, as in ": Permission denied" for EACCES.
        EXPECT_TRUE(message.ends_with(std::string(": ") + std::strerror(GetParam().reason)))
            << message;
        // The window words the reason itself.
        const auto* file = dynamic_cast<const FileError*>(&error);
        // Caught as std::runtime_error and then cast, so that an error of another type fails here
        // with its message shown.
        ASSERT_NE(file, nullptr) << message;
        EXPECT_EQ(file->Error(), GetParam().reason);
    }
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(ReadBytes(path), oldContent);
}

// The test folder itself, which TempDir makes writable again before removing it.
std::string ExistingFileInFolderOfMode(const TempDir& dir, mode_t fileMode, mode_t folderMode) {
    // The file is made first: once the folder has lost its write permission, nothing can be
    // created in it.
    const std::string path = dir.File("page.png");
    WriteBytes(path, "old");
    ::chmod(path.c_str(), fileMode);
    ::chmod(dir.Path().c_str(), folderMode);
    return path;
}

// FileReadOnly is the least obvious case. Its folder is writable, so a rename over the file would
// succeed whatever the file's own mode; the writer has to refuse it all the same, with EACCES.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrite,
    testing::Values(
        FailureCase{"FolderNotWritable",
                    [](const TempDir& dir) { return ExistingFileInFolderOfMode(dir, 0644, 0555); },
                    EACCES},
        FailureCase{"FileReadOnly",
                    [](const TempDir& dir) { return ExistingFileInFolderOfMode(dir, 0444, 0755); },
                    EACCES},
        FailureCase{"FolderMissing",
                    [](const TempDir& dir) { return dir.File("missing/page.png"); }, ENOENT},
        FailureCase{"LinkLoop",
                    [](const TempDir& dir) {
                        // a.png leads to b.png and back, so resolving either one does not end and
                        // the system reports ELOOP.
                        fs::create_symlink("b.png", dir.File("a.png"));
                        fs::create_symlink("a.png", dir.File("b.png"));
                        return dir.File("a.png");
                    },
                    ELOOP}),
    [](const auto& info) { return std::string(info.param.name); });

// Repeats a whole string, which the constructor of std::string does just for a single char; "あ"
// takes three bytes.
std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The temporary file's name is longer than the target's; a target at the file system's limit of
// 255 bytes is written all the same.
TEST(LongName, TargetAtTheLengthLimitIsWritten) {
    const TempDir dir;
    // The limit counts bytes, not characters: 83 * 3 + 4 = 253 bytes, and one more "あ" would make
    // 256. The first name uses all 255.
    const std::vector<std::string> names = {std::string(255, 'a'), Repeated("あ", 83) + ".png"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        WriteText(dir.File(name), "page");
        EXPECT_EQ(ReadBytes(dir.File(name)), "page");
    }
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Shows that the names were kept in full, and that nothing with a shortened name is left
    // beside them.
    EXPECT_EQ(Listing(dir), sorted);
}

TEST(FailingEncoder, LeavesTheOldFileAndNoTemporaryFile) {
    const TempDir dir;
    const std::string path = dir.File("page.png");
    WriteBytes(path, "old");
    EXPECT_THROW(AtomicFileWriter::WriteStream(path,
                                               [](std::ostream& out) {
                                                   // Some output comes before the failure, so there is
                                                   // a half-written file to get rid of, and the old
                                                   // content would be lost if it were written in place.
                                                   out << "partial";
                                                   throw std::runtime_error("encoder failed");
                                               }),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"page.png"});
}

// Whether the writer is given the pipe itself or a link that leads to it.
struct SpecialFileCase {
    const char* name;
    bool throughLink;
};

void PrintTo(const SpecialFileCase& c, std::ostream* os) {
    *os << c.name;
}

class SpecialFile : public testing::TestWithParam<SpecialFileCase> {};

// A named pipe stands for every target that is not a regular file (/dev/null, a terminal): it
// cannot be replaced atomically, and renaming a file over it would destroy it.
TEST_P(SpecialFile, IsRefusedAndKeptAsItWas) {
    const TempDir dir;
    const std::string pipe = dir.File("pipe.png");
    // The umask may take bits from this mode: 0622 becomes 0600 under 022. That is why the mode is
    // read back below and compared with itself, not with 0622.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0622), 0) << std::strerror(errno);
    std::string target = pipe;
    if (GetParam().throughLink) {
        target = dir.File("page.png");
        fs::create_symlink("pipe.png", target);
    }
    const auto before = Listing(dir);
    const mode_t mode = ModeOf(pipe);
    try {
        // Nobody reads from the pipe, so a plain open for writing would block here; the refusal
        // has to come without one.
        WriteText(target, "new");
        FAIL() << "the write succeeded";
    } catch (const std::runtime_error& error) {
        // The message names the path that was asked for, which is the link in the second case and
        // not the pipe behind it.
        EXPECT_STREQ(error.what(), ("Cannot write " + target + ": not a regular file").c_str());
    }
    EXPECT_EQ(Listing(dir), before);
    // A regular file renamed over the pipe would have the same name in the listing, so the type is
    // checked as well.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_EQ(ModeOf(pipe), mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialFile,
                         testing::Values(SpecialFileCase{"NamedPipe", false},
                                         SpecialFileCase{"LinkToNamedPipe", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Encoders stop at the first failed write with a message of their own; the system's reason is
// what the user needs.
TEST(FullDisk, NamesTheFileAndTheSystemsReason) {
    // A file system of 16 KB, so that the disk really is full. Where it cannot be set up, the test
    // is skipped with the reason.
    const SmallTmpfs disk("16k");
    if (!disk.Error().empty()) {
        GTEST_SKIP() << disk.Error();
    }
    const std::string path = disk.File("page.png");
    try {
        AtomicFileWriter::WriteStream(path, [](std::ostream& out) {
            // Up to 1000 * 1000 bytes, far more than fit. The loop stops as soon as the stream has
            // failed, as an encoder would.
            for (int i = 0; i < 1000 && out; ++i) {
                out << std::string(1000, 'x');
            }
            if (!out) {
                // This text must not reach the user: the error that comes out carries the reason
                // of the failed write in its place.
                throw std::runtime_error("Stream write error");
            }
        });
        FAIL() << "the write succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), ("Cannot write " + path + ": No space left on device").c_str());
        const auto* file = dynamic_cast<const FileError*>(&error);
        ASSERT_NE(file, nullptr);
        // The same errno is also worded in Japanese, here that the disk has too little free space.
        EXPECT_EQ(file->JapaneseReason(), "ディスクの空きが足りません");
    }
    // The partial file is removed, which also gives the full disk its space back.
    EXPECT_TRUE(fs::is_empty(disk.Path()));
}

// A path of any length is shown by its start and its end, which name the folder and the file.
TEST(LongPath, IsShortenedInMessages) {
    const TempDir dir;
    // The folder's name alone has 8 + 10000 bytes, well over the 255 allowed for one name, so the
    // write fails with ENAMETOOLONG before anything is created.
    const std::string path = dir.File("missing-" + std::string(10000, 'a') + "/page.png");
    try {
        WriteText(path, "page");
        FAIL() << "the write succeeded";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The path has more than 10000 bytes, so a message under 300 shows that the middle was cut
        // out.
        EXPECT_LT(message.size(), 300u) << message;
        // The start must reach past the test folder into the long name, so this check needs a test
        // folder whose own path is short enough to be kept whole.
        EXPECT_TRUE(message.starts_with("Cannot create " + dir.File("missing-aaa"))) << message;
        EXPECT_NE(message.find("…"), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with("aaa/page.png: " + std::string(std::strerror(ENAMETOOLONG))))
            << message;
    }
}

}  // namespace
}  // namespace orbisk::files
