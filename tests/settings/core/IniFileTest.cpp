#include "IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "IniWriteError.h"
#include "TempDir.h"

namespace orbisk::settings {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

struct ReadCase {
    const char* name;
    std::string contents;
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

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

const std::string kLong(3000, 'a');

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
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileRead, MissingFileReadsNothing) {
    const TempDir dir;
    EXPECT_EQ(IniFile(dir.File("none.ini")).Read("A", "k"), std::nullopt);
}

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
    if (!GetParam().before.empty())
        WriteBytes(path, GetParam().before);
    IniFile(path).Write(GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(ReadBytes(path), GetParam().after);
}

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
        WriteCase{"KeepsOtherLinesAndConvertsLineEnds", "; note\n[A]\nx=1\n", "A", "x", "2",
                  "; note\r\n[A]\r\nx=2\r\n"},
        WriteCase{"RewritesShiftJisAsUtf8", "[F]\r\nFN=\x8E\xCA\x90\x5E\r\n", "F", "k", "1",
                  "[F]\r\nFN=写真\r\nk=1\r\n"},
        WriteCase{"EmptySectionGetsKey", "[A]\r\n[B]\r\n", "A", "k", "1", "[A]\r\nk=1\r\n[B]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

bool HasLeftoverTemporaryFiles(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().starts_with("."))
            return true;
    }
    return false;
}

TEST(IniFileWrite, ReadOnlyFileIsRefusedAndKept) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    WriteBytes(path, "[A]\r\nx=1\r\n");
    ::chmod(path.c_str(), 0444);
    try {
        IniFile(path).Write("A", "x", "2");
        FAIL() << "the write was not refused";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx=1\r\n");
    EXPECT_FALSE(HasLeftoverTemporaryFiles(dir));
}

TEST(IniFileWrite, UnwritableFolderIsRefused) {
    const TempDir dir;
    WriteBytes(dir.File("not-a-folder"), "x");
    const std::string path = dir.File("not-a-folder/Orbisk.ini");
    EXPECT_THROW(IniFile(path).Write("A", "x", "1"), IniWriteError);
}

TEST(IniFileWrite, CreatesMissingFolderAndKeepsPermissions) {
    const TempDir dir;
    const std::string path = dir.File("config/Orbisk/Orbisk.ini");
    IniFile(path).Write("A", "x", "1");
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx=1\r\n");

    ::chmod(path.c_str(), 0600);
    IniFile(path).Write("A", "x", "2");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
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

TEST_P(IniFileLink, WritesThroughSymbolicLink) {
    const TempDir dir;
    const std::string target = dir.File("real.ini");
    const std::string link = dir.File("Orbisk.ini");
    if (GetParam().targetExists)
        WriteBytes(target, "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink(target, link);
    IniFile(link).Write("A", "x", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[A]\r\nx=2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileLink,
                         testing::Values(LinkCase{"ToExistingFile", true},
                                         LinkCase{"Dangling", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbisk::settings
