/*
 * Looks up the settings dialog's widgets once, at construction, and keeps them as typed pointers
 * that a test can click, fill in or read. Each lookup goes through Find, which throws when a
 * control is missing, so a fully built object holds no null pointer.
 */
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "settings/SettingsDialog.h"

namespace orbisk::test {

// The settings dialog's controls, found by their object names, for tests that use the dialog as a
// user does.
struct SettingsControls {
    explicit SettingsControls(const SettingsDialog& dialog)
        : saveFolder(Find<QLineEdit>(dialog, "saveFolder")),
          chooseFolder(Find<QPushButton>(dialog, "chooseFolder")),
          nameByTitle(Find<QRadioButton>(dialog, "nameByTitle")),
          askEachTime(Find<QRadioButton>(dialog, "askEachTime")),
          fixedPlusDate(Find<QRadioButton>(dialog, "fixedPlusDate")),
          fixedPrefix(Find<QLineEdit>(dialog, "fixedPrefix")),
          formatBmp(Find<QRadioButton>(dialog, "formatBmp")),
          formatJpeg(Find<QRadioButton>(dialog, "formatJpeg")),
          formatPng(Find<QRadioButton>(dialog, "formatPng")),
          formatClipboard(Find<QRadioButton>(dialog, "formatClipboard")),
          sharpenOnPrint(Find<QCheckBox>(dialog, "sharpenOnPrint")),
          proxyEnabled(Find<QCheckBox>(dialog, "proxyEnabled")),
          proxyAddress(Find<QLineEdit>(dialog, "proxyAddress")),
          proxyHint(Find<QLabel>(dialog, "proxyHint")),
          closeButton(Find<QPushButton>(dialog, "closeButton")) {}

    // These point at widgets the dialog owns, so they are valid only while the dialog and its
    // controls live.
    QLineEdit* saveFolder;
    QPushButton* chooseFolder;
    QRadioButton* nameByTitle;
    QRadioButton* askEachTime;
    QRadioButton* fixedPlusDate;
    QLineEdit* fixedPrefix;
    QRadioButton* formatBmp;
    QRadioButton* formatJpeg;
    QRadioButton* formatPng;
    QRadioButton* formatClipboard;
    QCheckBox* sharpenOnPrint;
    QCheckBox* proxyEnabled;
    QLineEdit* proxyAddress;
    QLabel* proxyHint;
    QPushButton* closeButton;

private:
    // The search covers the dialog's whole tree of children, so a control may sit inside nested
    // group boxes or layouts' parent widgets. Both name and type must match: a QCheckBox named
    // "formatPng" would not be found as a QRadioButton, and the constructor would throw.
    template <typename Control>
    static Control* Find(const SettingsDialog& dialog, const char* name) {
        auto* control = dialog.findChild<Control*>(name);
        if (!control)
            throw std::logic_error(std::string("the settings dialog has no control ") + name);
        return control;
    }
};

}  // namespace orbisk::test
