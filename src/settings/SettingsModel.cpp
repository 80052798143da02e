/*
 * Keeps one copy of the settings in memory between the store and its users. The constructor reads
 * it from the store, handing over first-run values built on the default save folder; later changes
 * touch only the copy and then emit Changed, and nothing is written back until Save.
 */
#include "settings/SettingsModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString WithTrailingSeparator(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

}  // namespace

SettingsModel::SettingsModel(const orbisk::settings::SettingsStore& store, QObject* parent)
    : QObject(parent),
      store_(store),
      values_(orbisk::settings::ReadUserSettings(
          store, orbisk::settings::UserSettings::FirstRun(
                     DefaultSaveFolder(store.Locations()).toStdString()))) {}

void SettingsModel::SetValues(const orbisk::settings::UserSettings& values) {
    values_ = values;
    // Emitted after the assignment, so a slot that calls Values() sees the new ones, and even when
    // they equal the old.
    emit Changed();
}

void SettingsModel::ChooseFormat(orbisk::settings::CaptureFormat format) {
    // None leaves the current format in place and emits nothing.
    if (format == orbisk::settings::CaptureFormat::None)
        return;
    values_.capture.format = format;
    emit Changed();
}

void SettingsModel::Save() const {
    orbisk::settings::WriteUserSettings(store_, values_);
}

QString SettingsModel::DefaultSaveFolder(const orbisk::settings::IniLocations& locations) {
    orbisk::settings::IniLocations known = locations;
    // A store opened on a given file knows nothing of the executable.
    if (known.executableFolder.empty())
        known.executableFolder =
            WithTrailingSeparator(QCoreApplication::applicationDirPath()).toStdString();
    return QString::fromStdString(known.DefaultSaveFolder(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString(),
        QDir::homePath().toStdString()));
}
