#pragma once

#include <string>

#include "settings/core/CaptureSettings.h"
#include "settings/core/SettingsStore.h"

namespace orbisk::settings {

// Whether pages go through a proxy, and which.
struct ProxyChoice {
    bool enabled = false;
    std::string address;
};

// The twelve settings of the settings dialog, as values: what the commands read and the dialog
// edits.
struct UserSettings {
    CaptureSettings capture;
    bool sharpenOnPrint = false;
    ProxyChoice proxy;

    // The first run's settings: captures named after the page, with the prefix "Orbisk", as
    // 256-colour PNG into saveFolder; no sharpening and no proxy.
    static UserSettings FirstRun(std::string saveFolder);
};

// Reads the twelve settings from the store, each key over the value it has in start, in the
// order the dialog always read them. A group's key that is on chooses its button, one that is off
// leaves none chosen only if it was its button, so that several on leave the last read chosen and
// all off leave none. A text is kept up to its first line break, as the dialog's boxes keep it.
UserSettings ReadUserSettings(const SettingsStore& store, UserSettings start);

// Whether the store's file names a save folder.
bool NamesSaveFolder(const SettingsStore& store);

// Whether the save folder's key is written with the others: a folder the program chose by itself
// (the pictures folder, say) is left out, so that it follows the system until the user picks one.
enum class SaveFolderKey { Written, LeftOut };

// Writes the twelve settings, in order, every time (eleven with the save folder left out). Throws
// IniWriteError at the first key that cannot be written.
void WriteUserSettings(const SettingsStore& store, const UserSettings& values,
                       SaveFolderKey folderKey = SaveFolderKey::Written);

}  // namespace orbisk::settings
