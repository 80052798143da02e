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
      defaultFolder_(DefaultSaveFolder(store).toStdString()),
      values_(orbisk::settings::ReadUserSettings(
          store, orbisk::settings::UserSettings::FirstRun(defaultFolder_))) {}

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
    using orbisk::settings::SaveFolderKey;
    const bool chosen =
        values_.capture.folder != defaultFolder_ || orbisk::settings::NamesSaveFolder(store_);
    orbisk::settings::WriteUserSettings(store_, values_,
                                        chosen ? SaveFolderKey::Written : SaveFolderKey::LeftOut);
}

QString SettingsModel::DefaultSaveFolder(const orbisk::settings::SettingsStore& store) {
    orbisk::settings::IniLocations known = store.Locations();
    // A store opened on a given file knows nothing of the executable.
    if (known.executableFolder.empty())
        known.executableFolder =
            WithTrailingSeparator(QCoreApplication::applicationDirPath()).toStdString();
    // The desktop's own lookup reads user-dirs.dirs only; a folder named in the environment is the
    // user's word for this session.
    std::vector<std::string> pictures;
    if (const QString named = qEnvironmentVariable("XDG_PICTURES_DIR"); named.startsWith('/'))
        pictures.push_back(named.toStdString());
    pictures.push_back(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString());
    return QString::fromStdString(
        known.DefaultSaveFolder(store.Path(), pictures, QDir::homePath().toStdString()));
}
