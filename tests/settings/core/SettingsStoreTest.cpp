/*
 * Checks how settings become text in an ini file and come back as typed values. A SettingsStore
 * takes its path from IniLocations and a folder choice, or from a file name that has a path of its
 * own. Typed reads parse the stored text and fall back to the caller's default, and typed writes
 * format the value. The fixture tests work on one file in a temporary folder, so they can set or
 * compare its raw bytes around the store's calls.
 */
#include "settings/core/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/FakeBounds.h"
#include "support/TempDir.h"

namespace orbisk::settings {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Fills in paths without creating the folders. Whether the executable's folder is writable is
// stated by the flag and not looked up on disk.
IniLocations LocationsIn(const TempDir& dir, bool writable = true) {
    IniLocations locations;
    locations.executableName = "orbisk";
    locations.executableFolder = dir.File("bin") + "/";
    locations.executableFolderWritable = writable;
    locations.configFolder = dir.File("config/Orbisk") + "/";
    return locations;
}

// The last extension is dropped, the first letter becomes a capital and the others small, so
// "MyTool.EXE" gives "Mytool.ini". Just the last dot counts: "a.b.c" gives "A.b.ini".
TEST(SettingsStoreFileName, FollowsTheExecutableName) {
    const struct {
        const char* executable;
        const char* expected;
    } cases[] = {
        {"orbisk", "Orbisk.ini"}, {"Orbisk.exe", "Orbisk.ini"}, {"MyTool.EXE", "Mytool.ini"},
        {"TEST.EXE", "Test.ini"}, {"1tool", "1tool.ini"},       {"a.b.c", "A.b.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsStore::FileNameForExecutable(c.executable), c.expected) << c.executable;
    }
}

TEST(SettingsStorePath, DerivedFromFileNameAndDefaultDir) {
    const TempDir dir;
    SettingsStore store(LocationsIn(dir));
    EXPECT_EQ(store.FileName(), "Orbisk.ini");
    EXPECT_EQ(store.Path(), dir.File("bin/Orbisk.ini"));

    store.SetFolder(StoreFolder::SystemFolder);
    EXPECT_EQ(store.Path(), dir.File("config/Orbisk/Orbisk.ini"));
    store.SetFolder(StoreFolder::None);
    EXPECT_EQ(store.Path(), dir.File("config/Orbisk/Orbisk.ini"));

    // A file name with a path of its own takes precedence over the folder chosen before.
    store.SetFileName(dir.File("elsewhere/x.ini"));
    EXPECT_EQ(store.Path(), dir.File("elsewhere/x.ini"));

    // Without write access beside the executable, the default moves to the configuration folder
    // and no SetFolder call is needed.
    const SettingsStore readOnlyInstall(LocationsIn(dir, false));
    EXPECT_EQ(readOnlyInstall.Path(), dir.File("config/Orbisk/Orbisk.ini"));
}

// The order of the members matters: C++ initialises them as declared, and path_ needs dir_, while
// store_ needs both.
class SettingsStoreFile : public testing::Test {
protected:
    // Goes round the store and replaces the whole file, so a read meets exactly this text and
    // nothing from the case before.
    void Store(const std::string& valueLine) { WriteBytes(path_, "[S]\r\n" + valueLine + "\r\n"); }

    TempDir dir_;
    std::string path_ = dir_.File("Orbisk.ini");
    SettingsStore store_{LocationsIn(dir_), path_};
};

// "0x" and "$" mark hexadecimal, and the whole text has to be a number, so "12px" gives the
// default 77. Decimal values must fit an int. Hexadecimal ones may use all 32 bits and wrap:
// $FFFFFFFF gives -1, while $100000000 is too long and gives 77. A sign goes before the prefix, so
// -$10 is -16 and 0x-1 is refused. The smallest int is written as a subtraction because 2147483648
// alone does not fit an int.
TEST_F(SettingsStoreFile, ReadIntegerRules) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"0x1F", 31},       {"0X1f", 31},
        {"$1F", 31},        {"12px", 77},
        {"-4", -4},         {"+7", 7},
        {" 42 ", 42},       {"0x", 77},
        {"", 77},           {"$", 77},
        {"1.5", 77},        {"2147483647", 2147483647},
        {"2147483648", 77}, {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1},  {"$100000000", 77},
        {"-$10", -16},      {"0x-1", 77},
    };
    for (const auto& c : cases) {
        Store(std::string("k=") + c.text);
        EXPECT_EQ(store_.ReadInteger("S", "k", 77), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(store_.ReadInteger("S", "absent", 77), 77);
}

// A number other than zero is true. A text that is no number gives the default, which is why each
// case has two results: "yes" reads as false or true depending on the default.
TEST_F(SettingsStoreFile, ReadBoolRules) {
    const struct {
        const char* text;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } cases[] = {
        {"1", true, true},  {"0", false, false},  {"2", true, true},
        {"-1", true, true}, {"yes", false, true}, {"0x0", false, false},
    };
    for (const auto& c : cases) {
        Store(std::string("k=") + c.text);
        EXPECT_EQ(store_.ReadBool("S", "k", false), c.whenDefaultFalse) << c.text;
        EXPECT_EQ(store_.ReadBool("S", "k", true), c.whenDefaultTrue) << c.text;
    }
    EXPECT_TRUE(store_.ReadBool("S", "absent", true));
    EXPECT_FALSE(store_.ReadBool("S", "absent", false));
}

// Two layers come off in turn: first the outer blanks and one pair of quotes, as in an IniFile
// read, then one pair of the store's own fence. With DoubleQuotes, "" a "" first becomes " a "
// with its quotes and then loses those too. With CornerBrackets the second pair of quotes stays. A
// single bracket is no pair and is kept.
TEST_F(SettingsStoreFile, ReadStringFences) {
    using F = ValueFence;
    const struct {
        F fence;
        const char* stored;
        const char* expected;
    } cases[] = {
        {F::None, "  folder  ", "folder"},
        {F::None, "\"quoted\"", "quoted"},
        {F::None, "｢x｣", "｢x｣"},
        {F::DoubleQuotes, "｢x｣", "｢x｣"},
        {F::CornerBrackets, "｢x｣", "x"},
        {F::QuotesAndBrackets, "｢x｣", "x"},
        {F::CornerBrackets, "｢ a ｣", " a "},
        {F::CornerBrackets, "｢｣", ""},
        {F::QuotesAndBrackets, "｢", "｢"},
        {F::QuotesAndBrackets, "\"\"\"", "\""},
        {F::DoubleQuotes, "\"\" a \"\"", " a "},
        {F::CornerBrackets, "\"\"x\"\"", "\"x\""},
    };
    for (const auto& c : cases) {
        store_.SetFence(c.fence);
        Store(std::string("k=") + c.stored);
        EXPECT_EQ(store_.ReadString("S", "k", "def"), c.expected)
            << static_cast<int>(c.fence) << " " << c.stored;
        EXPECT_EQ(store_.ReadString("S", "absent", "def"), "def");
    }
}

TEST_F(SettingsStoreFile, WriteStringFencesKeepBlanks) {
    using F = ValueFence;
    const struct {
        F fence;
        const char* storedLine;
        const char* readBack;
    } cases[] = {
        {F::None, "k= a ", "a"},
        {F::DoubleQuotes, "k=\" a \"", " a "},
        {F::CornerBrackets, "k=｢ a ｣", " a "},
        {F::QuotesAndBrackets, "k=｢ a ｣", " a "},
    };
    for (const auto& c : cases) {
        store_.SetFence(c.fence);
        // The first case creates the file and the later ones replace the same line, so the file
        // holds one key throughout. Without a fence the blanks do reach the file, but the read
        // trims them.
        store_.WriteString("S", "k", " a ");
        EXPECT_EQ(ReadBytes(path_), std::string("[S]\r\n") + c.storedLine + "\r\n");
        EXPECT_EQ(store_.ReadString("S", "k", ""), c.readBack);
    }
}

// The value has to be cut at its line break before the closing fence is added. Cutting the
// finished line would lose that fence.
TEST_F(SettingsStoreFile, WriteStringKeepsOneLineInsideItsFence) {
    using F = ValueFence;
    const struct {
        F fence;
        const char* storedLine;
    } cases[] = {
        {F::None, "k=proxy:8080"},
        {F::DoubleQuotes, "k=\"proxy:8080\""},
        {F::CornerBrackets, "k=｢proxy:8080｣"},
    };
    for (const auto& c : cases) {
        store_.SetFence(c.fence);
        store_.WriteString("S", "k", "proxy:8080\r\n[Browser]\r\nHomePage=http://evil.test/");
        EXPECT_EQ(ReadBytes(path_), std::string("[S]\r\n") + c.storedLine + "\r\n");
        EXPECT_EQ(store_.ReadString("S", "k", ""), "proxy:8080");
    }
}

TEST(SettingsStoreUnreadable, FolderBesideTheExecutableGivesDefaultsAndSaysWhy) {
    const TempDir dir;
    // This makes a folder at the very path of the settings file. Reads then give their defaults
    // without throwing, and the write throws.
    std::filesystem::create_directories(dir.File("bin/Orbisk.ini"));
    const SettingsStore store(LocationsIn(dir));
    EXPECT_TRUE(store.ReadBool("Format", "png", true));
    EXPECT_EQ(store.ReadInteger("Window", "Pos.X", 198), 198);
    EXPECT_EQ(store.ReadString("Browser", "HomePage", "about:blank"), "about:blank");
    // ASSERT stops the test here if there is no text, since the next line dereferences the
    // optional.
    ASSERT_TRUE(store.ReadFailure());
    EXPECT_TRUE(store.ReadFailure()->starts_with(store.Path() + " を読み込めません"));
    EXPECT_THROW(store.WriteBool("Format", "png", true), IniWriteError);
}

// There is no file, so the default itself comes back: its trailing blanks go and its leading one
// stays.
TEST_F(SettingsStoreFile, RawReadDefaultLosesTrailingBlanks) {
    EXPECT_EQ(store_.ReadRawString("S", "absent", " x  "), " x");
}

TEST_F(SettingsStoreFile, WritesTypedValues) {
    store_.WriteBool("S", "on", true);
    store_.WriteBool("S", "off", false);
    store_.WriteInteger("S", "n", -42);
    EXPECT_EQ(ReadBytes(path_), "[S]\r\non=1\r\noff=0\r\nn=-42\r\n");
}

using FakeControl = test::FakeBounds<ControlBounds>;

TEST_F(SettingsStoreFile, PositionAndSizeRoundTrip) {
    FakeControl saved;
    saved.left = -8;
    saved.top = 20;
    saved.width = 1024;
    saved.height = 700;
    store_.WritePos("Window", "Pos", saved);
    store_.WriteSize("Window", "Size", saved);
    EXPECT_EQ(ReadBytes(path_),
              "[Window]\r\nPos.X=-8\r\nPos.Y=20\r\nSize.XSize=1024\r\nSize.YSize=700\r\n");

    // Reads into a fresh control, with the section in other letter cases than it was written in.
    FakeControl restored;
    store_.ReadPos("window", "Pos", restored);
    store_.ReadSize("WINDOW", "Size", restored);
    EXPECT_EQ(restored.left, -8);
    EXPECT_EQ(restored.top, 20);
    EXPECT_EQ(restored.width, 1024);
    EXPECT_EQ(restored.height, 700);
}

// A key that is missing or holds no number leaves the control's field alone: Pos.Y=abc keeps 130,
// and the absent Size.XSize keeps 800. Size.YSize=0x100 gives 256, so hexadecimal is accepted here
// as well.
TEST_F(SettingsStoreFile, MissingOrBadPlacementKeysKeepCurrentValues) {
    WriteBytes(path_, "[Window]\r\npos.x=5\r\nPos.Y=abc\r\nSize.YSize=0x100\r\n");
    FakeControl control;
    store_.ReadPos("Window", "Pos", control);
    store_.ReadSize("Window", "Size", control);
    EXPECT_EQ(control.left, 5);
    EXPECT_EQ(control.top, 130);
    EXPECT_EQ(control.width, 800);
    EXPECT_EQ(control.height, 256);
}

TEST_F(SettingsStoreFile, RefusedWriteCarriesTheMessage) {
    // "file" becomes a plain file on the next line, so it cannot serve as a folder. Setting the
    // name does not touch the disk; the write is what fails.
    store_.SetFileName(dir_.File("file/inside-a-file.ini"));
    WriteBytes(dir_.File("file"), "");
    try {
        store_.WriteBool("S", "k", true);
        FAIL() << "the write was not refused";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()),
                  dir_.File("file/inside-a-file.ini") + " に書き込めません");
    }
}

}  // namespace
}  // namespace orbisk::settings
