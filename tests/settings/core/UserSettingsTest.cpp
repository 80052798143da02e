/*
 * Checks how the whole set of user settings is read and written through a SettingsStore.
 * ReadUserSettings starts from the values it is given and lets the keys found in the file override
 * them. WriteUserSettings stores the complete set in a fixed order, and an IniWriteError from the
 * store reaches the caller. The tests compare the file's exact bytes and also read back what was
 * written.
 */
#include "settings/core/UserSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace orbisk::settings {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The exact bytes expected for the first run's values with the folder /home/u/. A choice is stored
// as one key for each button, with 1 for the chosen one: PNG gives bmp=0, jpg=0, png=1 and clip=0.
constexpr char kFirstRunFile[] =
    "[SAVE_PLACE]\r\nsite=1\r\nsitei=0\r\nkotei=0\r\n"
    "[SAVE_NAME]\r\nFN=Orbisk\r\n"
    "[FOLDER_NAME]\r\nFN=/home/u/\r\n"
    "[Format]\r\nbmp=0\r\njpg=0\r\npng=1\r\nclip=0\r\n"
    "[Print]\r\nsharp=0\r\n"
    "[Proxy]\r\nProxy=0\r\nAddress=\r\n";

// What a file says, read over the first run's settings as the dialog reads its controls: a key
// missing keeps the value before it, a group's buttons are read in order.
TEST(ReadUserSettings, EachKeyOverTheValueBeforeIt) {
    // Keys absent from a file show the first run's values, such as Site, Orbisk and Png. A lone
    // bmp=1 has to turn PNG off although the file has no png=0; with bmp=1 and png=1 both present,
    // PNG wins because it is read later. sharp=yes is no number, so it leaves the value at false.
    const struct {
        const char* label;
        std::string file;
        NamingMode naming;
        std::string prefix;
        std::string folder;
        CaptureFormat format;
        bool sharpen;
        bool proxy;
        std::string address;
    } cases[] = {
        {"no file", "", NamingMode::Site, "Orbisk", "/home/u/", CaptureFormat::Png, false, false,
         ""},
        {"every key",
         "[SAVE_PLACE]\r\nsite=0\r\nsitei=1\r\nkotei=0\r\n"
         "[SAVE_NAME]\r\nFN=  shot  \r\n[FOLDER_NAME]\r\nFN=/tmp/写真/\r\n"
         "[Format]\r\nbmp=0\r\njpg=1\r\npng=0\r\nclip=0\r\n"
         "[Print]\r\nsharp=1\r\n[Proxy]\r\nProxy=1\r\nAddress=proxy:8080\r\n",
         NamingMode::AskEachTime, "shot", "/tmp/写真/", CaptureFormat::Jpeg, true, true,
         "proxy:8080"},
        {"several buttons on: the last read wins",
         "[SAVE_PLACE]\r\nkotei=1\r\n[Format]\r\nbmp=1\r\njpg=0\r\npng=1\r\nclip=0\r\n",
         NamingMode::FixedPrefix, "Orbisk", "/home/u/", CaptureFormat::Png, false, false, ""},
        {"one button on turns the first run's off", "[Format]\r\nbmp=1\r\n", NamingMode::Site,
         "Orbisk", "/home/u/", CaptureFormat::Bmp, false, false, ""},
        {"all off stays all off",
         "[SAVE_PLACE]\r\nsite=0\r\nsitei=0\r\nkotei=0\r\n"
         "[Format]\r\nbmp=0\r\njpg=0\r\npng=0\r\nclip=0\r\n[Print]\r\nsharp=yes\r\n",
         NamingMode::None, "Orbisk", "/home/u/", CaptureFormat::None, false, false, ""},
        {"empty texts", "[SAVE_NAME]\r\nFN=\r\n[FOLDER_NAME]\r\nFN=\r\n", NamingMode::Site, "", "",
         CaptureFormat::Png, false, false, ""},
        {"a text up to its line break",
         "[SAVE_NAME]\r\nFN=shot\rrest\r\n[Proxy]\r\nAddress=proxy:8080\r[Browser]\r\n",
         NamingMode::Site, "shot", "/home/u/", CaptureFormat::Png, false, false, "proxy:8080"},
    };
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    for (const auto& c : cases) {
        // Adds the label to the failures below, which would otherwise not say which case they
        // belong to.
        SCOPED_TRACE(c.label);
        // The cases share one path, so the file of the case before has to go. remove accepts a
        // path with no file.
        std::filesystem::remove(path);
        if (!c.file.empty())
            WriteBytes(path, c.file);
        // The locations can stay empty because the store is given a full path.
        const UserSettings read =
            ReadUserSettings(SettingsStore({}, path), UserSettings::FirstRun("/home/u/"));
        EXPECT_EQ(read.capture.naming, c.naming);
        EXPECT_EQ(read.capture.prefix, c.prefix);
        EXPECT_EQ(read.capture.folder, c.folder);
        EXPECT_EQ(read.capture.format, c.format);
        EXPECT_EQ(read.sharpenOnPrint, c.sharpen);
        EXPECT_EQ(read.proxy.enabled, c.proxy);
        EXPECT_EQ(read.proxy.address, c.address);
    }
}

TEST(WriteUserSettings, WritesTheTwelveKeysInOrderEveryTime) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    const SettingsStore store({}, path);
    WriteUserSettings(store, UserSettings::FirstRun("/home/u/"));
    EXPECT_EQ(ReadBytes(path), kFirstRunFile);

    // Nothing chosen is written as every button off; what is read back is what was written.
    UserSettings values;
    // Each field differs from the first run's value, so one that was not written would show in the
    // bytes.
    values.capture = {NamingMode::None, "キャプ", "/tmp/写真/", CaptureFormat::None};
    values.sharpenOnPrint = true;
    // The address starts with a bracket like a section line, but it follows "Address=" and so must
    // come back as a value.
    values.proxy = {true, "[::1]:8080"};
    WriteUserSettings(store, values);
    EXPECT_EQ(ReadBytes(path),
              "[SAVE_PLACE]\r\nsite=0\r\nsitei=0\r\nkotei=0\r\n"
              "[SAVE_NAME]\r\nFN=キャプ\r\n"
              "[FOLDER_NAME]\r\nFN=/tmp/写真/\r\n"
              "[Format]\r\nbmp=0\r\njpg=0\r\npng=0\r\nclip=0\r\n"
              "[Print]\r\nsharp=1\r\n"
              "[Proxy]\r\nProxy=1\r\nAddress=[::1]:8080\r\n");
    // The starting values have another folder, so a folder not taken from the file would show up
    // as /elsewhere/.
    const UserSettings read = ReadUserSettings(store, UserSettings::FirstRun("/elsewhere/"));
    EXPECT_EQ(read.capture.naming, NamingMode::None);
    EXPECT_EQ(read.capture.prefix, "キャプ");
    EXPECT_EQ(read.capture.folder, "/tmp/写真/");
    EXPECT_EQ(read.capture.format, CaptureFormat::None);
    EXPECT_TRUE(read.sharpenOnPrint);
    EXPECT_TRUE(read.proxy.enabled);
    EXPECT_EQ(read.proxy.address, "[::1]:8080");
}

TEST(WriteUserSettings, ARefusedWriteThrowsAtTheFirstKeyAndLeavesTheFileAlone) {
    const TempDir dir;
    // A plain file takes the place of the folder, so the settings file cannot be created below it.
    WriteBytes(dir.File("file"), "x");
    const std::string unwritable = dir.File("file/Orbisk.ini");
    try {
        WriteUserSettings(SettingsStore({}, unwritable), UserSettings::FirstRun("/home/u/"));
        // Unlike FAIL, ADD_FAILURE does not return, so the check at the end runs in either case.
        ADD_FAILURE() << "no error";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(error.Path(), unwritable);
        EXPECT_EQ(std::string(error.what()), unwritable + " に書き込めません");
    }
    // The file in the way must not have been replaced by a folder or emptied.
    EXPECT_EQ(ReadBytes(dir.File("file")), "x");
}

}  // namespace
}  // namespace orbisk::settings
