/*
 * Runs one page command at a time on the active browser window: whole-page capture, printing of a
 * captured image, or printing of the web page. Nested event loops keep delivering events
 * meanwhile, so each command holds a CommandRun and an InputWhileRunning on its stack, and the
 * disabled state of the shared action group serves as the running flag. StopRunningCapture passes
 * a stop on to the capture command and to the stop object that PrintAsImage publishes during its
 * capture.
 */
#include "app/PageCommands.h"

#include <QActionGroup>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>

#include "app/CommandRun.h"
#include "app/InputWhileRunning.h"
#include "app/WindowTabs.h"
#include "browser/BrowserWindow.h"
#include "browser/ScriptStop.h"
#include "capture/CaptureCommand.h"
#include "capture/WholePageCapture.h"
#include "print/ImagePrinter.h"
#include "print/WebPagePrinter.h"
#include "print/core/PrintTexts.h"
#include "settings/SettingsModel.h"

PageCommands::PageCommands(WindowTabs& tabs, const SettingsModel& settings, QWidget* dialogParent)
    : QObject(dialogParent),
      tabs_(tabs),
      dialogParent_(dialogParent),
      settings_(settings),
      held_(new QActionGroup(this)),
      captureCommand_(std::make_unique<orbisk::capture::CaptureCommand>(
          dialogParent, [this] { return settings_.Values().capture; })),
      imagePrinter_(std::make_unique<orbisk::print::ImagePrinter>()),
      webPrinter_(std::make_unique<orbisk::print::WebPagePrinter>()) {
    // The printers get a function instead of a path, so a folder changed in the settings counts
    // from the next time they ask.
    const auto saveFolder = [this] {
        return QString::fromStdString(settings_.Values().capture.folder);
    };
    imagePrinter_->SetSaveFolder(saveFolder);
    webPrinter_->SetSaveFolder(saveFolder);
}

// Defined here because the unique_ptr members need their complete types, which the header only
// declares.
PageCommands::~PageCommands() = default;

void PageCommands::HoldWhileRunning(const QList<QAction*>& actions) {
    // A QActionGroup is exclusive by default, which would let only one checkable action stay
    // checked; this group serves only to disable its actions together.
    held_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* action : actions)
        held_->addAction(action);
}

bool PageCommands::Running() const {
    return !held_->isEnabled();
}

// Returns whether a command runs, not whether a capture was stopped: it is true during
// PrintAsWebPage too. printStop_ is set only while PrintAsImage captures.
bool PageCommands::StopRunningCapture() {
    if (!Running())
        return false;
    captureCommand_->Stop();
    if (printStop_)
        printStop_->Stop();
    return true;
}

// What the command says belongs to the window whose page it captures, whichever window is active
// meanwhile: a page may open another while it is captured.
void PageCommands::CaptureActivePage() {
    BrowserWindow* window = tabs_.ActiveWindow();
    if (!window || Running())
        return;
    // Locals go in reverse order: the reports are disconnected, then the input filter is removed,
    // and last the run ends.
    const CommandRun run(held_);
    const InputWhileRunning input(dialogParent_, stop_);
    using orbisk::capture::CaptureCommand;
    const QList<QMetaObject::Connection> reports{
        connect(captureCommand_.get(), &CaptureCommand::StatusText, window,
                &BrowserWindow::ShowStatusText),
        connect(captureCommand_.get(), &CaptureCommand::Saved, window,
                [window](const QString& path) {
                    window->ShowCommandNotice(QString("%1 に保存しました").arg(path), path);
                }),
        connect(captureCommand_.get(), &CaptureCommand::Stopped, window,
                [window] {
                    window->ShowCommandNotice(
                        "キャプチャを中止しました。ファイルは保存していません。");
                }),
    };
    // The capture command outlives this run. Were the connections left, a later capture of another
    // window would report in this one too.
    const auto disconnectReports = qScopeGuard([&reports] {
        for (const QMetaObject::Connection& report : reports)
            QObject::disconnect(report);
    });
    captureCommand_->Run(
        {window->Browser(), tabs_.ActiveTitle(), tabs_.ActiveUrl(), tabs_.IsBlankTab()});
}

void PageCommands::PrintAsImage() {
    BrowserWindow* window = tabs_.ActiveWindow();
    if (!window || tabs_.IsBlankTab() || Running())
        return;
    const CommandRun run(held_);
    const InputWhileRunning input(dialogParent_, stop_);
    // Read before the event loops start, as another window may be active by the time the job is
    // printed.
    const QString title = tabs_.ActiveTitle();
    const QString address = tabs_.ActiveUrl();
    // The capture's progress and its end belong to the window whose page it is.
    const QPointer<BrowserWindow> captured = window;
    const auto showStatus = [captured](const QString& text) {
        if (captured)
            captured->ShowStatusText(text);
    };
    orbisk::browser::ScriptStop stop;
    printStop_ = &stop;
    // Declared after stop, so it clears the pointer before the object it points to is destroyed,
    // on an exception as well.
    const auto captureEnds = qScopeGuard([this] { printStop_ = nullptr; });
    // Kept outside the lambda, which returns a reference to the page's bitmap that the printer
    // uses after the lambda has ended.
    orbisk::capture::CapturedPage page;
    QString unfinished;
    bool stopped = false;
    const auto capturePage = [&](const orbisk::print::ImagePrinter::StatusText& progress)
        -> const orbisk::imaging::Bitmap& {
        orbisk::capture::WholePageCapture capture(*window->Browser(), [&](const QString& text) {
            showStatus(text);
            progress(text);
        });
        capture.SetStop(&stop);
        try {
            page = capture.CaptureWholePage();
        } catch (const orbisk::capture::CaptureError& error) {
            showStatus(QString());
            if (error.kind() != orbisk::capture::CaptureError::Kind::Stopped)
                throw;
            // Esc or the window's stop: the job ends as a cancelled one, with nothing printed.
            stopped = true;
            throw orbisk::print::ImagePrinter::Cancelled();
        }
        // The capture is done, so a stop that arrives from here on has nothing left to end.
        printStop_ = nullptr;
        capture.RestorePageStyle();
        unfinished =
            QString::fromStdString(orbisk::capture::UnfinishedContentStatus(capture.Unfinished()));
        return page.AsBitmap();
    };
    // The image printer tells the user of its failures itself, those of the capture included.
    const auto outcome = imagePrinter_->Print(capturePage, title, address,
                                              settings_.Values().sharpenOnPrint, dialogParent_);
    // Tested before the outcome, because a stopped capture also reaches the printer as Cancelled
    // and would get the general text.
    if (stopped) {
        if (captured)
            captured->ShowCommandNotice("印刷を中止しました。");
        return;
    }
    showStatus(outcome == orbisk::print::ImagePrinter::Outcome::Cancelled
                   ? QString::fromUtf8(orbisk::print::kPrintCancelledText)
                   : unfinished);
}

void PageCommands::PrintAsWebPage() {
    BrowserWindow* window = tabs_.ActiveWindow();
    if (!window || Running())
        return;
    const CommandRun run(held_);
    const InputWhileRunning input(dialogParent_, stop_);
    // A page that is no HTML document, or went away, and a cancelled dialog print nothing, as
    // the user sees.
    if (webPrinter_->Print(*window->Browser(), dialogParent_) ==
        orbisk::print::WebPagePrinter::Outcome::Failed) {
        ShowFailure(QString::fromStdString(
            orbisk::print::PrintFailedMessage(webPrinter_->FailureReason())));
    }
}

// The box is a window of its own, so InputWhileRunning lets its input through although the command
// still runs.
void PageCommands::ShowFailure(const QString& message) {
    QMessageBox::critical(dialogParent_, "Orbisk", message);
}
