#pragma once

#include <QDialog>

#include "TIniQZ.h"

class NavigationCommands;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings dialog, created once at start-up and kept hidden. Its controls are the settings:
// the commands read their state when they need a value, and nothing else holds a copy. Every
// setting is written whenever the dialog closes; there is no Cancel.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and loads every setting from the store (the frame's, which outlives it).
    TForm2(const orbisk::settings::TIniQZ& store, QWidget* parent = nullptr);

    // The last step of the dialog's creation: opens the first page of the run, the command-line
    // argument when there is one, else the home page.
    void OpenFirstPage(NavigationCommands& commands, const QString& firstArgument);

    // Writes the twelve settings, in order, every time. Throws settings::IniWriteError at the
    // first key that cannot be written.
    void inisave();

    // The save folder when the settings name none: the executable's folder, or the user's
    // pictures folder when the executable's folder cannot be written; always ending in "/".
    static QString DefaultSaveFolder();

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QGroupBox* GroupBox1;
    QRadioButton* SF_site;
    QRadioButton* SF_sitei;
    QRadioButton* SF_kotei;
    QLineEdit* FN;
    QGroupBox* GroupBox2;
    QRadioButton* S_bmp;
    QRadioButton* S_jpg;
    QRadioButton* S_png;
    QRadioButton* S_clip;
    QGroupBox* GroupBox4;
    QCheckBox* CheckBox2;
    QGroupBox* GroupBox3;
    QCheckBox* CheckBox1;
    QLineEdit* Edit2;
    QPushButton* Button2;

    // Turns a radio button on or off by the class library's rules: on turns the others of its
    // group off, off changes no other (so a group may end with none on).
    static void SetRadio(QRadioButton* button, bool on);

public slots:
    void done(int result) override;

private:
    void CreateControls();
    void FormCreate();
    bool FormClose();
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();

    const orbisk::settings::TIniQZ& store_;
};
