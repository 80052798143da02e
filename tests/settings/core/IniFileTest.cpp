/*
 * Checks INI settings reading and writing against real files, comparing results byte for byte.
 * Each test builds its own temporary folder, puts the starting bytes or file system object in it,
 * calls Read or Write on an IniFile, then looks at the value returned or at what is on disk.
 * Tables of cases cover the text rules, encodings and refused writes. The separate tests cover
 * failures, several writes in a row, two threads, permissions and links. A refused write has to
 * throw IniWriteError and leave the target as it was.
 */
#include "settings/core/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "settings/core/IniWriteError.h"
#include "support/TempDir.h"

namespace orbisk::settings {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// One file and one lookup in it. The contents are raw bytes, so a case can hold any encoding,
// while the expected value is UTF-8 whatever the file uses.
struct ReadCase {
    const char* name;
    std::string contents;
    std::string section;
    std::string key;
    // No value means the key was not found, which differs from an empty string: "k=" gives "", but
    // a line "k" without an equals sign gives nothing.
    std::optional<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, FindsValueByTheProfileRules) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    WriteBytes(path, GetParam().contents);
    EXPECT_EQ(IniFile(path).Read(GetParam().section, GetParam().key), GetParam().expected);
}

// Longer than the 2047 bytes a value may have when read, so the case that uses it must get exactly
// the first 2047 back.
const std::string kLong(3000, 'a');

// ASCII text as UTF-16, the way Windows' Notepad saves "Unicode" files.
std::string Utf16(std::string_view ascii, bool bigEndian, bool byteOrderMark) {
    // Works for ASCII only, because the high byte of every unit is written as zero: '1' becomes 31
    // 00 in little endian and 00 31 in big endian.
    std::string bytes;
    if (byteOrderMark)
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        // The zero is appended as a single char; appended as a C string it would end the string at
        // once and add nothing.
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// Ten characters, so 20 bytes in UTF-16, or 22 with the byte order mark. The read cases find k in
// it, and the refused writes use the same bytes.
const std::string kUtf16Sample = "[A]\r\nk=1\r\n";

// The cut must not split a character: after 2046 letters, the limit of 2047 would keep one byte of
// a three-byte character, so the value ends at 2046. Only one byte order mark is skipped; a second
// one stands before the "[", so that line opens no section and k is not found under A. Case names
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileRead,
    testing::Values(
        ReadCase{"OtherLetterCase", "[Window]\r\nPos.X=10\r\n", "window", "pos.x", "10"},
        ReadCase{"BlanksTrimmed", "[A]\r\nk=  value  \r\n", "A", "k", "value"},
        ReadCase{"TabsTrimmed", "[A]\r\nk=\tvalue\t\r\n", "A", "k", "value"},
        ReadCase{"BlanksAroundNames", "  [ A ]  \r\n k =v\r\n", "A", "k", "v"},
        ReadCase{"DoubleQuotesRemoved", "[A]\r\nk=\" a b \"\r\n", "A", "k", " a b "},
        ReadCase{"SingleQuotesRemoved", "[A]\r\nk='x'\r\n", "A", "k", "x"},
        ReadCase{"MismatchedQuotesKept", "[A]\r\nk=\"x'\r\n", "A", "k", "\"x'"},
        ReadCase{"OneQuoteKept", "[A]\r\nk=\"\r\n", "A", "k", "\""},
        ReadCase{"EmptyValue", "[A]\r\nk=\r\n", "A", "k", ""},
        ReadCase{"EqualsInValue", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        ReadCase{"LfLineEnds", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "2"},
        ReadCase{"NoFinalLineEnd", "[A]\r\nk=last", "A", "k", "last"},
        ReadCase{"FirstSectionOfTwo", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "1"},
        ReadCase{"FirstKeyOfTwo", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        ReadCase{"KeyOfAnotherSection", "[A]\r\nx=1\r\n[B]\r\nk=2\r\n", "A", "k", std::nullopt},
        ReadCase{"MissingSection", "[A]\r\nk=1\r\n", "B", "k", std::nullopt},
        ReadCase{"LineWithoutEquals", "[A]\r\nk\r\n", "A", "k", std::nullopt},
        ReadCase{"CutAt2047Bytes", "[A]\r\nk=" + kLong + "\r\n", "A", "k", kLong.substr(0, 2047)},
        ReadCase{"CutBeforeSplitCharacter",
                 "[A]\r\nk=" + std::string(2046, 'a') + "\xE3\x81\x82\r\n", "A", "k",
                 std::string(2046, 'a')},
        ReadCase{"Utf8Text", "[FOLDER_NAME]\r\nFN=/home/u/写真/\r\n", "FOLDER_NAME", "FN",
                 "/home/u/写真/"},
        ReadCase{"ShiftJisText", "[FOLDER_NAME]\r\nFN=C:\\\x8E\xCA\x90\x5E\\\r\n", "FOLDER_NAME",
                 "FN", "C:\\写真\\"},
        ReadCase{"ShiftJisHalfWidthBracket", "[A]\r\nk=\xA2x\xA3\r\n", "A", "k", "\uFF62x\uFF63"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "1"},
        ReadCase{"SecondByteOrderMarkIsText", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k",
                 std::nullopt},
        ReadCase{"Utf16LittleEndian", Utf16(kUtf16Sample, false, true), "A", "k", "1"},
        ReadCase{"Utf16LittleEndianWithoutMark", Utf16(kUtf16Sample, false, false), "A", "k", "1"},
        ReadCase{"Utf16BigEndian", Utf16(kUtf16Sample, true, true), "A", "k", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain tests may share the fixture's name: the table above registers as Cases/IniFileRead, so
// GoogleTest does not see two fixture classes in one suite.
TEST(IniFileRead, MissingFileReadsNothing) {
    const TempDir dir;
    EXPECT_EQ(IniFile(dir.File("none.ini")).Read("A", "k"), std::nullopt);
    // A file that does not exist is no failure, so that a first start without settings can be told
    // from a file that is there but cannot be read.
    EXPECT_EQ(IniFile(dir.File("none.ini")).ReadFailure(), std::nullopt);
}

TEST(IniFileRead, FolderReadsNothingAndSaysWhy) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    std::filesystem::create_directory(path);
    EXPECT_EQ(IniFile(path).Read("A", "k"), std::nullopt);
    // The whole message is compared, path included, so a change of its wording has to be made here
    // too. It says that a folder of the same name is in the way.
    EXPECT_EQ(IniFile(path).ReadFailure(),
              path + " を読み込めません: 同じ名前のフォルダがあります");
}

// One write and the complete file expected after it, so a line that should have stayed alone is
// checked as strictly as the written one.
struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniFileWrite, UpdatesTheFileInPlace) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    // An empty "before" stands for a file that does not exist, not for one of zero bytes; Write
    // then has to create it.
    if (!GetParam().before.empty())
        WriteBytes(path, GetParam().before);
    IniFile(path).Write(GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(ReadBytes(path), GetParam().after);
}

// A replaced line keeps its place, the spelling of its key and its line end: " Pos.X =1" with LF
// becomes " Pos.X =2" with LF. A new key goes after the last key of its section, before the blank
// line that separates the next one, and a new section goes to the end. A value stops at its first
// CR or LF; otherwise the proxy address case would add a section and a key of its own to the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileWrite,
    testing::Values(
        WriteCase{"CreatesFile", "", "Window", "Pos.X", "10", "[Window]\r\nPos.X=10\r\n"},
        WriteCase{"ReplacesInPlace", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n", "a", "X", "9",
                  "[A]\r\nx=9\r\ny=2\r\n[B]\r\nz=3\r\n"},
        WriteCase{"AppendsKeyToItsSection", "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n", "A", "n", "5",
                  "[A]\r\nx=1\r\nn=5\r\n\r\n[B]\r\nz=3\r\n"},
        WriteCase{"AppendsSectionAtEnd", "[A]\r\nx=1\r\n", "B", "k", "v",
                  "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        WriteCase{"KeepsOtherLinesWithTheirLineEnds", "; note\n[A]\nx=1\n", "A", "x", "2",
                  "; note\n[A]\nx=2\n"},
        WriteCase{"KeepsKeySpellingAndLineEnd", "[a]\n Pos.X =1\n", "A", "pos.x", "2",
                  "[a]\n Pos.X =2\n"},
        WriteCase{"EndsALastLineThatHadNoLineEnd", "[A]\r\nk=last", "A", "n", "5",
                  "[A]\r\nk=last\r\nn=5\r\n"},
        WriteCase{"KeepsBytesThatAreNotUtf8", "[A]\r\nbad=\xFF\xFE\r\nname=写真\r\n", "A", "x", "1",
                  "[A]\r\nbad=\xFF\xFE\r\nname=写真\r\nx=1\r\n"},
        WriteCase{"WritesShiftJisIntoShiftJisFile", "[F]\r\nFN=\x8E\xCA\x90\x5E\r\n", "F", "k",
                  "写真", "[F]\r\nFN=\x8E\xCA\x90\x5E\r\nk=\x8E\xCA\x90\x5E\r\n"},
        WriteCase{"ShiftJisFileMayBecomeAscii", "[F]\r\nFN=\x8E\xCA\r\n", "F", "FN", "/home/u/",
                  "[F]\r\nFN=/home/u/\r\n"},
        // Text Shift-JIS cannot hold turns the file into UTF-8, every other line read as it was.
        WriteCase{"ShiftJisFileTakesEmojiAsUtf8", "[A]\r\nx=\x8E\xCA\r\nb=1\r\n", "A", "b",
                  "\U0001F600", "[A]\r\nx=写\r\nb=\U0001F600\r\n"},
        // Shift-JIS holds the pound sign only as the full-width one, which would read back.
        WriteCase{"ShiftJisFileTakesALookAlikeAsUtf8", "[A]\r\nb=\x8E\xCA\r\n", "A", "b",
                  "\u00A3 5", "[A]\r\nb=\u00A3 5\r\n"},
        // Without its last Shift-JIS line the file would be valid UTF-8, and "a" would read as é:
        // in UTF-8 it keeps its half-width katakana.
        WriteCase{"ShiftJisThatWouldReadAsUtf8BecomesUtf8", "[A]\r\na=\xC3\xA9\r\nb=\x8E\xCA\r\n",
                  "A", "b", "x", "[A]\r\na=\uFF83\uFF69\r\nb=x\r\n"},
        WriteCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "2",
                  "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
        WriteCase{"SecondByteOrderMarkStaysText", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=1\r\n", "A",
                  "k", "2", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=1\r\n[A]\r\nk=2\r\n"},
        WriteCase{"ValueCutAtFirstLineBreak", "", "Proxy", "Address",
                  "proxy:8080\r\n[Browser]\r\nHomePage=http://evil.test/",
                  "[Proxy]\r\nAddress=proxy:8080\r\n"},
        WriteCase{"ValueCutAtLoneCarriageReturn", "[A]\r\nk=1\r\n", "A", "k", "2\r3",
                  "[A]\r\nk=2\r\n"},
        WriteCase{"EmptySectionGetsKey", "[A]\r\n[B]\r\n", "A", "k", "1", "[A]\r\nk=1\r\n[B]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts any name that starts with a dot, directly in the test's folder. A test that uses this
// must therefore not create such a file itself.
bool HasLeftoverTemporaryFiles(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().starts_with("."))
            return true;
    }
    return false;
}

// On POSIX, renaming a new file over an old one needs write permission on the folder, not on the
// old file. Code that replaces the file has to look at the file's own permission for this test to
// pass.
TEST(IniFileWrite, ReadOnlyFileIsRefusedAndKept) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    WriteBytes(path, "[A]\r\nx=1\r\n");
    ::chmod(path.c_str(), 0444);
    try {
        IniFile(path).Write("A", "x", "2");
        // FAIL records the failure and returns from the test, so the checks below run only after
        // the expected exception. The try block is used in place of EXPECT_THROW because the
        // message is checked as well.
        FAIL() << "the write was not refused";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx=1\r\n");
    EXPECT_FALSE(HasLeftoverTemporaryFiles(dir));
}

// Section A and key b are fixed in the test. The sample holds only k, so each case tries to add a
// key to a file that can be read.
struct RefusedCase {
    const char* name;
    std::string contents;
    std::string value;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileRefusedWrite : public testing::TestWithParam<RefusedCase> {};

TEST_P(IniFileRefusedWrite, LeavesTheFileUntouched) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    WriteBytes(path, GetParam().contents);
    try {
        IniFile(path).Write("A", "b", GetParam().value);
        FAIL() << "the write was not refused";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(path), GetParam().contents);
    EXPECT_FALSE(HasLeftoverTemporaryFiles(dir));
}

// UTF-16 files are read but not written. The last case adds a value that would turn a Shift-JIS
// file into UTF-8, and shows that no such conversion happens to a UTF-16 file.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileRefusedWrite,
    testing::Values(
        RefusedCase{"Utf16LittleEndian", Utf16(kUtf16Sample, false, true), "2"},
        RefusedCase{"Utf16LittleEndianWithoutMark", Utf16(kUtf16Sample, false, false), "2"},
        RefusedCase{"Utf16BigEndian", Utf16(kUtf16Sample, true, true), "2"},
        RefusedCase{"Utf16TextShiftJisCannotHold", Utf16(kUtf16Sample, false, true), "\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings written by the Windows version: Shift-JIS, CR LF, Japanese in values and comments.
const std::string kWindowsSettings =
    "[SAVE_PLACE]\r\nsite=1\r\n"
    "[SAVE_NAME]\r\nFN=\x83\x4C\x83\x83\x83\x76\x83\x60\x83\x83\r\n"  // キャプチャ
    "[FOLDER_NAME]\r\nFN=C:\\\x89\xE6\x91\x9C\\\r\n"                  // C:\画像\ (a Windows path)
    "; \x8E\xCA\x90\x5E\n"                                            // ; 写真, LF only
    "[Format]\r\nbmp=0\r\npng=1\r\n";

TEST(IniFileWrite, ShiftJisFileTakesTextItCannotHoldByBecomingUtf8) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    WriteBytes(path, kWindowsSettings);
    // One object serves all the steps below, so a Read after a Write has to see the new contents
    // and not something kept from an earlier read.
    const IniFile file(path);
    // Stops the test here if the file is not recognised as Shift-JIS, since the later steps all
    // depend on that.
    ASSERT_EQ(file.Read("FOLDER_NAME", "FN"), "C:\\画像\\");

    // Text Shift-JIS holds leaves the file in Shift-JIS.
    file.Write("Format", "bmp", "1");
    // The expected bytes are made from the original by swapping five bytes for five, so any other
    // difference, even in a comment or a line end, fails the comparison.
    std::string shiftJis = kWindowsSettings;
    shiftJis.replace(shiftJis.find("bmp=0"), 5, "bmp=1");
    EXPECT_EQ(ReadBytes(path), shiftJis);

    // The é is what Shift-JIS cannot hold; 画像 alone would fit, as the old value shows. The whole
    // file has to change encoding with it, because a file of mixed encodings could not be decoded
    // as one text. The comment line keeps its lone LF, and bmp=1 from the previous write stays.
    file.Write("FOLDER_NAME", "FN", "/home/u/画像/café/");
    EXPECT_EQ(ReadBytes(path),
              "[SAVE_PLACE]\r\nsite=1\r\n"
              "[SAVE_NAME]\r\nFN=キャプチャ\r\n"
              "[FOLDER_NAME]\r\nFN=/home/u/画像/café/\r\n"
              "; 写真\n"
              "[Format]\r\nbmp=1\r\npng=1\r\n");
    EXPECT_EQ(file.Read("FOLDER_NAME", "FN"), "/home/u/画像/café/");
    EXPECT_EQ(file.Read("SAVE_NAME", "FN"), "キャプチャ");
    EXPECT_FALSE(HasLeftoverTemporaryFiles(dir));
}

// Puts something at the settings path that Write must refuse. It also gets the folder, for cases
// that need a second name beside that path.
struct TargetCase {
    const char* name;
    std::function<void(const TempDir&, const std::string&)> make;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileRefusedTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(IniFileRefusedTarget, IsKeptAsItWas) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    GetParam().make(dir, path);
    // Looks at the link itself and does not follow it, so a loop is reported as a symbolic link
    // instead of failing.
    const auto type = std::filesystem::symlink_status(path).type();
    std::error_code ec;
    // This call does follow links and so fails on a loop. With the error code it returns the same
    // error value before and after instead of throwing, and the comparison still holds. For the
    // hard link the count is 2, and it would drop to 1 if the file were replaced.
    const auto links = std::filesystem::hard_link_count(path, ec);
    EXPECT_THROW(IniFile(path).Write("A", "x", "2"), IniWriteError);
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
    EXPECT_EQ(std::filesystem::hard_link_count(path, ec), links);
    EXPECT_FALSE(HasLeftoverTemporaryFiles(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileRefusedTarget,
    testing::Values(TargetCase{"Folder",
                               [](const TempDir&, const std::string& path) {
                                   std::filesystem::create_directory(path);
                               }},
                    TargetCase{"SymbolicLinkLoop",
                               [](const TempDir& dir, const std::string& path) {
                                   // The first link dangles until the second is made; from then on
                                   // each points to the other and neither leads to a file.
                                   std::filesystem::create_symlink(path, dir.File("other.ini"));
                                   std::filesystem::create_symlink(dir.File("other.ini"), path);
                               }},
                    // Replacing the file would cut it off from its other name; writing in place
                    // could leave it half-written.
                    TargetCase{"HardLink",
                               [](const TempDir& dir, const std::string& path) {
                                   WriteBytes(dir.File("shared.ini"), "[A]\r\nx=1\r\n");
                                   std::filesystem::create_hard_link(dir.File("shared.ini"), path);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each write changes one key of a shared file. Without exclusion, one thread could read the file,
// the other add b0, and the first then write its older copy back, losing b0.
TEST(IniFileWrite, ConcurrentWritersKeepEveryKey) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    constexpr int kKeysEach = 200;
    auto writeKeys = [&path](char writer) {
        // Every thread has its own object, so a lock held inside a single IniFile would not be
        // enough to pass.
        const IniFile file(path);
        for (int i = 0; i < kKeysEach; ++i)
            file.Write("S", std::string(1, writer) + std::to_string(i), "1");
    };
    std::thread first(writeKeys, 'a');
    std::thread second(writeKeys, 'b');
    // Both threads must end before the count, and before path goes out of scope, because the
    // lambda holds it by reference.
    first.join();
    second.join();
    int found = 0;
    for (const char writer : {'a', 'b'}) {
        for (int i = 0; i < kKeysEach; ++i)
            found += IniFile(path).Read("S", std::string(1, writer) + std::to_string(i)) ? 1 : 0;
    }
    // Keys a0 to a199 and b0 to b199 have to be there, 400 in all; one lost update makes the count
    // smaller.
    EXPECT_EQ(found, 2 * kKeysEach);
}

TEST(IniFileWrite, UnwritableFolderIsRefused) {
    const TempDir dir;
    // A regular file stands where the folder should be, so creating the folder fails for every
    // user, even for root, whom permission bits would not stop.
    WriteBytes(dir.File("not-a-folder"), "x");
    const std::string path = dir.File("not-a-folder/Orbisk.ini");
    EXPECT_THROW(IniFile(path).Write("A", "x", "1"), IniWriteError);
}

TEST(IniFileWrite, CreatesMissingFolderAndKeepsPermissions) {
    const TempDir dir;
    // Neither config nor Orbisk exists yet, so Write has to create both levels before the file.
    const std::string path = dir.File("config/Orbisk/Orbisk.ini");
    IniFile(path).Write("A", "x", "1");
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx=1\r\n");

    ::chmod(path.c_str(), 0600);
    // A file newly created in place of the old one would take its mode from the umask, commonly
    // 0644; the 0600 set above has to be carried over.
    IniFile(path).Write("A", "x", "2");
    struct stat st = {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(HasLeftoverTemporaryFiles(dir));
}

struct LinkCase {
    const char* name;
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileLink : public testing::TestWithParam<LinkCase> {};

// Both cases end with the same bytes: x=1 is replaced in the existing target, and for the dangling
// link the target is created.
TEST_P(IniFileLink, WritesThroughSymbolicLink) {
    const TempDir dir;
    const std::string target = dir.File("real.ini");
    const std::string link = dir.File("Orbisk.ini");
    if (GetParam().targetExists)
        WriteBytes(target, "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink(target, link);
    IniFile(link).Write("A", "x", "2");
    // A rename onto the link's own path would leave a regular file there and the target unchanged,
    // so the link and the target are both checked.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[A]\r\nx=2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileLink,
                         testing::Values(LinkCase{"ToExistingFile", true},
                                         LinkCase{"Dangling", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbisk::settings
