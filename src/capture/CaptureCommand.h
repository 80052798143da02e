#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "capture/core/CaptureSettings.h"

class QWidget;
class BrowserView;

namespace orbisk::browser {
class ScriptStop;
}

namespace orbisk::capture {

class CapturedPage;

// The page a capture command works on, read by the frame when the command starts.
struct CapturePage {
    BrowserView* web = nullptr;  // the active browser window's control
    QString title;               // its location name
    QString address;             // its location URL
    bool blankTab = false;       // the blank-tab test of the selected tab
};

// The screen-capture command: captures the whole page, names the capture as the settings say
// (asking for the name, or before overwriting, where they say so) and writes it as BMP, JPEG or
// 256-colour PNG, or copies it to the clipboard; the page's style is put back in every case.
// A save folder that cannot take the file is told before the page is captured. Failures are shown
// in a message box naming the file and the reason, in Japanese, and leave no file behind.
class CaptureCommand : public QObject {
    Q_OBJECT
public:
    using SettingsSource = std::function<CaptureSettings()>;

    // settings is asked at each capture, so the command always follows the current settings.
    // Dialogs and messages open over dialogParent.
    CaptureCommand(QWidget* dialogParent, SettingsSource settings, QObject* parent = nullptr);

    // CaptureActivePage. Returns once the capture is written (or not), the page restored.
    void Run(const CapturePage& page);
    // Ends the capture in progress, if any, while it draws the page or writes the file: nothing
    // is written and Stopped is emitted. Waits for the page then let the user's input through.
    void Stop();

signals:
    // Progress for the status bar; an empty text when the command has finished.
    void StatusText(const QString& text);
    // The capture was written to the file at path.
    void Saved(const QString& path);
    void Stopped();

private:
    void Output(const CapturedPage& capture, const CaptureSettings& settings, const QString& path);
    bool FolderCanTakeTheFile(const CaptureSettings& settings);
    bool MayWrite(const QString& path);
    void ShowMessage(const QString& text);

    QWidget* dialogParent_;
    SettingsSource settings_;
    // The running capture's, while one runs.
    browser::ScriptStop* stop_ = nullptr;
};

}  // namespace orbisk::capture
