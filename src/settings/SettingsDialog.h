#pragma once

#include <QDialog>

#include "settings/core/UserSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SettingsModel;

// The settings dialog, created once at start-up and kept hidden: it edits the settings model.
// Its controls show the model's values from the start, and again whenever they change while the
// dialog is hidden; every setting goes back into the model and is written whenever the dialog
// closes. There is no Cancel.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The model is the frame's, which outlives the dialog.
    explicit SettingsDialog(SettingsModel& settings, QWidget* parent = nullptr);

    // Turns a radio button on or off by the class library's rules: on turns the others of its
    // group off, off changes no other (so a group may end with none on).
    static void SetRadio(QRadioButton* button, bool on);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void ShowValues(const orbisk::settings::UserSettings& values);
    void FollowModel();
    orbisk::settings::UserSettings ValuesShown() const;
    bool SaveOnClose();
    void ChooseSaveFolder();
    void UpdateProxyBoxEnabled();
    void UpdateProxyHint();
    void ShowSaveFolderProblem();

    SettingsModel& settings_;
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
