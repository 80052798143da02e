#pragma once

#include <QDialog>

#include "capture/core/CaptureSettings.h"
#include "settings/core/SettingsStore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Whether pages go through a proxy, and which.
struct ProxyChoice {
    bool enabled = false;
    QString address;
};

// The settings dialog, created once at start-up and kept hidden. Its controls are the settings:
// the commands read them through the typed reads below when they need a value, and nothing else
// holds a copy. Every setting is written whenever the dialog closes; there is no Cancel.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and loads every setting from the store (the frame's, which outlives it).
    SettingsDialog(const orbisk::settings::SettingsStore& store, QWidget* parent = nullptr);

    orbisk::capture::CaptureSettings CaptureChoice() const;
    ProxyChoice Proxy() const;
    bool SharpenOnPrint() const;

    // Turns the format's button on, as the quick format switch does (the caller saves).
    void ChooseFormat(orbisk::capture::CaptureFormat format);

    // Writes the twelve settings, in order, every time. Throws settings::IniWriteError at the
    // first key that cannot be written.
    void SaveSettings();

    // The save folder when the settings name none: the executable's folder while the settings are
    // kept beside it, else the user's pictures folder (the home folder without one); always
    // ending in "/".
    static QString DefaultSaveFolder(const orbisk::settings::IniLocations& locations);

    // Turns a radio button on or off by the class library's rules: on turns the others of its
    // group off, off changes no other (so a group may end with none on).
    static void SetRadio(QRadioButton* button, bool on);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void LoadSettings();
    bool SaveOnClose();
    void ChooseSaveFolder();
    void UpdateProxyBoxEnabled();
    void UpdateProxyHint();
    void ShowSaveFolderProblem();

    const orbisk::settings::SettingsStore& store_;
    QLineEdit* saveFolder_;
    QLabel* saveFolderProblem_;
    QPushButton* chooseFolder_;
    QRadioButton* nameByTitle_;
    QRadioButton* askEachTime_;
    QRadioButton* fixedPlusDate_;
    QLineEdit* fixedPrefix_;
    QRadioButton* formatBmp_;
    QRadioButton* formatJpeg_;
    QRadioButton* formatPng_;
    QRadioButton* formatClipboard_;
    QCheckBox* sharpenOnPrint_;
    QCheckBox* proxyEnabled_;
    QLineEdit* proxyAddress_;
    QLabel* proxyHint_;
    QPushButton* closeButton_;
};
