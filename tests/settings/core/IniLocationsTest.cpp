#include "settings/core/IniLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace orbisk::settings {
namespace {

using test::TempDir;
using test::WriteBytes;

// Every folder here is writable, as /usr/local/bin is for root: only the layout around the
// executable tells an installed program from a build tree or a portable copy.
TEST(IniLocations, AnInstalledProgramKeepsItsSettingsInTheUserFolder) {
    const struct {
        const char* executable;
        const char* desktopEntry;  // written when not empty
        bool beside;
    } cases[] = {
        {"prefix/bin/orbisk", "prefix/share/applications/orbisk.desktop", false},
        {"prefix/bin/orbisk", "", true},
        {"build/orbisk", "share/applications/orbisk.desktop", true},
        {"prefix/bin/orbisk", "prefix/share/applications/other.desktop", true},
    };
    for (const auto& c : cases) {
        const TempDir dir;
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        const std::filesystem::path executable = dir.File(c.executable);
        std::filesystem::create_directories(executable.parent_path());
        WriteBytes(executable.string(), "");
        if (*c.desktopEntry) {
            const std::filesystem::path entry = dir.File(c.desktopEntry);
            std::filesystem::create_directories(entry.parent_path());
            WriteBytes(entry.string(), "[Desktop Entry]\n");
        }
        const IniLocations locations = IniLocations::ForExecutable(executable.string());
        EXPECT_TRUE(locations.executableFolderWritable) << c.executable;
        EXPECT_EQ(locations.ApplicationFolder(), c.beside ? executable.parent_path().string() + "/"
                                                          : dir.File("config") + "/Orbisk/")
            << c.executable << " " << c.desktopEntry;
    }
}

// Captures go where the settings are: beside the executable, or for the user, into the pictures
// folder (the home folder when there is none).
TEST(IniLocations, TheDefaultSaveFolderFollowsTheSettings) {
    const TempDir dir;
    const std::string pictures = dir.File("Pictures");
    const std::string home = dir.File("home");
    const struct {
        const char* label;
        bool writable;
        bool installed;
        bool picturesExist;
        std::string expected;
    } cases[] = {
        {"build tree", true, false, true, "/opt/orbisk/"},
        {"installed", true, true, true, pictures + "/"},
        {"installed, no pictures folder", true, true, false, home + "/"},
        {"executable's folder not writable", false, false, true, pictures + "/"},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        std::filesystem::remove(pictures, ignored);
        if (c.picturesExist)
            std::filesystem::create_directory(pictures);
        IniLocations locations;
        locations.executableFolder = "/opt/orbisk/";
        locations.executableFolderWritable = c.writable;
        locations.installed = c.installed;
        EXPECT_EQ(locations.DefaultSaveFolder(pictures, home), c.expected) << c.label;
    }
    IniLocations installed;
    installed.installed = true;
    EXPECT_EQ(installed.DefaultSaveFolder("", home + "/"), home + "/");
}

}  // namespace
}  // namespace orbisk::settings
