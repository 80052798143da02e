#include "settings/core/IniLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Captures go where the settings are: beside the executable, or for the user, into the first
// pictures folder that exists (the home folder when there is none). A file named by a path of its
// own counts as beside the executable only when it is in the executable's folder.
TEST(IniLocations, TheDefaultSaveFolderFollowsTheSettings) {
    const TempDir dir;
    const std::string program = dir.File("program") + "/";
    const std::string named = dir.File("named");
    const std::string pictures = dir.File("Pictures");
    const std::string home = dir.File("home");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(dir.File("elsewhere"));
    std::filesystem::create_directory_symlink(program, dir.File("link"));
    const struct {
        const char* label;
        std::string settingsPath;
        std::vector<std::string> picturesFolders;
        std::string expected;
    } cases[] = {
        {"beside the executable", program + "Orbisk.ini", {pictures}, program},
        {"a named file beside it", program + "./other.ini", {pictures}, program},
        {"a named file beside it through a link", dir.File("link/other.ini"), {pictures}, program},
        {"a named file elsewhere", dir.File("elsewhere/my.ini"), {pictures}, pictures + "/"},
        {"the user's folder", dir.File("config/Orbisk/Orbisk.ini"), {pictures}, pictures + "/"},
        {"the first pictures folder that exists",
         dir.File("elsewhere/my.ini"),
         {named, pictures},
         named + "/"},
        {"a named pictures folder that does not exist",
         dir.File("elsewhere/my.ini"),
         {dir.File("missing"), pictures},
         pictures + "/"},
        {"no pictures folder", dir.File("elsewhere/my.ini"), {"", dir.File("missing")}, home + "/"},
    };
    std::filesystem::create_directory(pictures);
    std::filesystem::create_directory(named);
    IniLocations locations;
    locations.executableFolder = program;
    for (const auto& c : cases)
        EXPECT_EQ(locations.DefaultSaveFolder(c.settingsPath, c.picturesFolders, home), c.expected)
            << c.label;
    IniLocations installed;
    installed.installed = true;
    EXPECT_EQ(installed.DefaultSaveFolder(dir.File("x.ini"), {}, home + "/"), home + "/");
}

}  // namespace
}  // namespace orbisk::settings
