/*
 * Moves the settings between values in memory and the store's keys. Reading lays the file over a
 * starting set, such as the one FirstRun gives, so a missing key keeps the value from there. A
 * choice among buttons is stored as one on/off key per button: ReadButton folds a group's keys
 * back into one value, and writing sets the whole group. Both directions must use the same section
 * and key names, which are spelled out in each.
 */
#include "settings/core/UserSettings.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace orbisk::settings {

namespace {

// The current choice supplies the default, so a missing key changes nothing. Starting from Site,
// site off gives None and sitei on then gives AskEachTime; with kotei on too, FixedPrefix wins,
// being read last.
template <typename Choice>
void ReadButton(const SettingsStore& store, std::string_view section, std::string_view key,
                Choice button, Choice& chosen) {
    if (store.ReadBool(section, key, chosen == button)) {
        chosen = button;
    } else if (chosen == button) {
        chosen = Choice::None;
    }
}

void ReadLine(const SettingsStore& store, std::string_view section, std::string_view key,
              std::string& value) {
    value = store.ReadString(section, key, value);
    // Without a line break find_first_of gives npos, the largest size, and min keeps the whole
    // text.
    value.resize(std::min(value.find_first_of("\r\n"), value.size()));
}

}  // namespace

UserSettings UserSettings::FirstRun(std::string saveFolder) {
    UserSettings values;
    values.capture = {NamingMode::Site, "Orbisk", std::move(saveFolder), CaptureFormat::Png};
    return values;
}

UserSettings ReadUserSettings(const SettingsStore& store, UserSettings start) {
    UserSettings values = std::move(start);
    CaptureSettings& capture = values.capture;
    ReadButton(store, "SAVE_PLACE", "site", NamingMode::Site, capture.naming);
    ReadButton(store, "SAVE_PLACE", "sitei", NamingMode::AskEachTime, capture.naming);
    ReadButton(store, "SAVE_PLACE", "kotei", NamingMode::FixedPrefix, capture.naming);
    ReadLine(store, "SAVE_NAME", "FN", capture.prefix);
    ReadLine(store, "FOLDER_NAME", "FN", capture.folder);
    ReadButton(store, "Format", "bmp", CaptureFormat::Bmp, capture.format);
    ReadButton(store, "Format", "jpg", CaptureFormat::Jpeg, capture.format);
    ReadButton(store, "Format", "png", CaptureFormat::Png, capture.format);
    ReadButton(store, "Format", "clip", CaptureFormat::Clipboard, capture.format);
    values.proxy.enabled = store.ReadBool("Proxy", "Proxy", values.proxy.enabled);
    values.sharpenOnPrint = store.ReadBool("Print", "sharp", values.sharpenOnPrint);
    ReadLine(store, "Proxy", "Address", values.proxy.address);
    return values;
}

bool NamesSaveFolder(const SettingsStore& store) {
    return store.HasKey("FOLDER_NAME", "FN");
}

void WriteUserSettings(const SettingsStore& store, const UserSettings& values,
                       SaveFolderKey folderKey) {
    const CaptureSettings& capture = values.capture;
    store.WriteBool("SAVE_PLACE", "site", capture.naming == NamingMode::Site);
    store.WriteBool("SAVE_PLACE", "sitei", capture.naming == NamingMode::AskEachTime);
    store.WriteBool("SAVE_PLACE", "kotei", capture.naming == NamingMode::FixedPrefix);
    store.WriteString("SAVE_NAME", "FN", capture.prefix);
    // Leaving the key out does not remove one already in the file; NamesSaveFolder would still
    // find it.
    if (folderKey == SaveFolderKey::Written)
        store.WriteString("FOLDER_NAME", "FN", capture.folder);
    // Keys that are off are written too: if png stayed on after a change to bmp, the next read
    // would end with png, which is read later.
    store.WriteBool("Format", "bmp", capture.format == CaptureFormat::Bmp);
    store.WriteBool("Format", "jpg", capture.format == CaptureFormat::Jpeg);
    store.WriteBool("Format", "png", capture.format == CaptureFormat::Png);
    store.WriteBool("Format", "clip", capture.format == CaptureFormat::Clipboard);
    store.WriteBool("Print", "sharp", values.sharpenOnPrint);
    store.WriteBool("Proxy", "Proxy", values.proxy.enabled);
    store.WriteString("Proxy", "Address", values.proxy.address);
}

}  // namespace orbisk::settings
