#include "IniLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempDir.h"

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

}  // namespace
}  // namespace orbisk::settings
