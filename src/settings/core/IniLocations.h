#pragma once

#include <string>
#include <vector>

namespace orbisk::settings {

// Where the INI store may put its file: beside the executable when that folder is writable (a
// build tree, a portable install), else in the user's configuration folder. An installed program
// always keeps its file in the user's folder: its bin/ folder is the system's, even where root may
// write there.
struct IniLocations {
    std::string executableName;    // file name of the running executable, without folder
    std::string executableFolder;  // with a trailing "/"
    bool executableFolderWritable = true;
    // The executable sits in a bin/ folder with the desktop entry under ../share/applications/.
    bool installed = false;
    std::string configFolder;  // $XDG_CONFIG_HOME/Orbisk/ (or ~/.config/Orbisk/), trailing "/"

    // Whether the settings are kept beside the executable rather than in the user's folder.
    bool SettingsBesideExecutable() const { return executableFolderWritable && !installed; }

    // The folder used for a file name without a folder part.
    const std::string& ApplicationFolder() const {
        return SettingsBesideExecutable() ? executableFolder : configFolder;
    }

    // The save folder when the settings name none, for the settings kept in the file at
    // settingsPath: the executable's folder when the file is beside it; else the first of the
    // user's pictures folders that exists (from the most to the least explicit), else the home
    // folder. Always ending in "/".
    std::string DefaultSaveFolder(const std::string& settingsPath,
                                  const std::vector<std::string>& picturesFolders,
                                  const std::string& homeFolder) const;

    static IniLocations ForExecutable(const std::string& executablePath);
};

}  // namespace orbisk::settings
