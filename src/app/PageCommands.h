#pragma once

#include <QList>
#include <QObject>
#include <memory>

class BrowserWindow;
class QAction;
class QActionGroup;
class QWidget;
class SettingsModel;
class WindowTabs;
namespace orbisk::browser {
class ScriptStop;
}
namespace orbisk::capture {
class CaptureCommand;
}
namespace orbisk::print {
class ImagePrinter;
class WebPagePrinter;
}  // namespace orbisk::print

// The commands on the active page: capture, print as image and print as web page. They read the
// page from the window tabs and the settings from the settings model when they run.
class PageCommands : public QObject {
    Q_OBJECT
public:
    // The tabs and the settings are the frame's, which outlive the commands.
    PageCommands(WindowTabs& tabs, const SettingsModel& settings, QWidget* dialogParent);
    ~PageCommands() override;

    // The actions of these commands and of the format switch that the capture reads: while one
    // command runs, waiting for the engine and for its dialogs in nested event loops, none of them
    // can be used, and none of the commands starts.
    void HoldWhileRunning(const QList<QAction*>& actions);
    // The frame's stop command: while a command runs it is the only input the frame takes, and
    // it stops the capture in progress.
    void StopWith(QAction* stop) { stop_ = stop; }
    // Stops the capture in progress, of the capture command or of print as image; false when
    // none runs.
    bool StopRunningCapture();
    bool Running() const;

    void CaptureActivePage();
    void PrintAsImage();
    void PrintAsWebPage();

    // The printers keep the printer and paper last chosen for the rest of the run.
    orbisk::print::ImagePrinter& ImagePrinter() { return *imagePrinter_; }
    orbisk::print::WebPagePrinter& WebPagePrinter() { return *webPrinter_; }

private:
    void ShowFailure(const QString& message);

    WindowTabs& tabs_;
    QWidget* dialogParent_;
    const SettingsModel& settings_;
    QActionGroup* held_;
    QAction* stop_ = nullptr;
    // The stop of print as image's capture, while it runs.
    orbisk::browser::ScriptStop* printStop_ = nullptr;
    std::unique_ptr<orbisk::capture::CaptureCommand> captureCommand_;
    std::unique_ptr<orbisk::print::ImagePrinter> imagePrinter_;
    std::unique_ptr<orbisk::print::WebPagePrinter> webPrinter_;
};
