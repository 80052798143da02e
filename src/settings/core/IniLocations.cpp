/*
 * Works out from the executable's path and the environment where the settings file may go, and
 * which folder captures go to by default. ForExecutable fills the record; DefaultSaveFolder later
 * compares the settings file's folder with the executableFolder kept there. Folders pass through
 * WithTrailingSlash before they are joined or compared. The std::filesystem checks take an error
 * code, so one that fails counts as a no instead of throwing.
 */
#include "settings/core/IniLocations.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace orbisk::settings {

namespace {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string UserConfigHome() {
    // A relative XDG_CONFIG_HOME is passed over as if unset: it would make the settings folder
    // depend on the working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return "/tmp";
}

// For /usr/bin/orbisk this looks for /usr/share/applications/orbisk.desktop; a folder named bin is
// not enough by itself.
bool IsInstalledExecutable(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code ignored;
    return folder.filename() == "bin" &&
           std::filesystem::exists(folder.parent_path() / "share/applications/orbisk.desktop",
                                   ignored);
}

// A file named by a path of its own (ORBISK_INI) may still be beside the executable, reached by
// another spelling of its folder.
bool IsExecutableFolder(const std::string& folder, const std::string& executableFolder) {
    if (executableFolder.empty())
        return false;
    const std::filesystem::path a = std::filesystem::path(folder).lexically_normal();
    const std::filesystem::path b = std::filesystem::path(executableFolder).lexically_normal();
    if (a == b)
        return true;
    // Normalized paths still differ when a symbolic link leads to the folder, so the file system
    // is asked whether both name the same one; a folder that does not exist gives false.
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

}  // namespace

std::string IniLocations::DefaultSaveFolder(const std::string& settingsPath,
                                            const std::vector<std::string>& picturesFolders,
                                            const std::string& homeFolder) const {
    if (IsExecutableFolder(
            WithTrailingSlash(std::filesystem::path(settingsPath).parent_path().string()),
            executableFolder))
        return executableFolder;
    for (const std::string& pictures : picturesFolders) {
        std::error_code ignored;
        if (!pictures.empty() && std::filesystem::is_directory(pictures, ignored))
            return WithTrailingSlash(pictures);
    }
    return WithTrailingSlash(homeFolder);
}

IniLocations IniLocations::ForExecutable(const std::string& executablePath) {
    const std::filesystem::path path(executablePath);
    IniLocations locations;
    locations.executableName = path.filename().string();
    locations.executableFolder = WithTrailingSlash(path.parent_path().string());
    locations.executableFolderWritable = ::access(locations.executableFolder.c_str(), W_OK) == 0;
    locations.installed = IsInstalledExecutable(path);
    locations.configFolder = WithTrailingSlash(UserConfigHome()) + "Orbisk/";
    return locations;
}

}  // namespace orbisk::settings
