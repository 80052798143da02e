#pragma once

#include <QObject>
#include <QString>

#include "settings/core/SettingsStore.h"
#include "settings/core/UserSettings.h"

// The settings the commands read and the settings dialog edits, loaded from the store once at
// start-up and written back whole whenever they are saved.
class SettingsModel : public QObject {
    Q_OBJECT
public:
    // Loads the twelve settings from the store (the frame's, which outlives the model).
    explicit SettingsModel(const orbisk::settings::SettingsStore& store, QObject* parent = nullptr);

    const orbisk::settings::UserSettings& Values() const { return values_; }
    // Takes new values without saving them.
    void SetValues(const orbisk::settings::UserSettings& values);
    // Chooses the capture format, as the quick format switch does (the caller saves).
    void ChooseFormat(orbisk::settings::CaptureFormat format);

    // Writes the twelve settings, in order, every time; the save folder only once the file names
    // one or the user has chosen another than the default. Throws settings::IniWriteError at the
    // first key that cannot be written.
    void Save() const;

    // The save folder when the settings name none: the executable's folder while the store's file
    // is beside it, else the user's pictures folder ($XDG_PICTURES_DIR, else the one of
    // user-dirs.dirs; the home folder without one); always ending in "/".
    static QString DefaultSaveFolder(const orbisk::settings::SettingsStore& store);

signals:
    // The values have changed (they may not be saved yet).
    void Changed();

private:
    const orbisk::settings::SettingsStore& store_;
    std::string defaultFolder_;
    orbisk::settings::UserSettings values_;
};
