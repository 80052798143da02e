#include "app/PageCommands.h"

#include <QActionGroup>
#include <QMessageBox>

#include "app/CommandRun.h"
#include "app/WindowTabs.h"
#include "browser/BrowserWindow.h"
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
    connect(captureCommand_.get(), &orbisk::capture::CaptureCommand::StatusText, this,
            &PageCommands::ShowStatusText);
    const auto saveFolder = [this] {
        return QString::fromStdString(settings_.Values().capture.folder);
    };
    imagePrinter_->SetSaveFolder(saveFolder);
    webPrinter_->SetSaveFolder(saveFolder);
}

PageCommands::~PageCommands() = default;

void PageCommands::HoldWhileRunning(const QList<QAction*>& actions) {
    held_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* action : actions)
        held_->addAction(action);
}

bool PageCommands::Running() const {
    return !held_->isEnabled();
}

void PageCommands::ShowStatusText(const QString& text) {
    if (BrowserWindow* window = tabs_.ActiveWindow())
        window->ShowStatusText(text);
}

void PageCommands::CaptureActivePage() {
    BrowserWindow* window = tabs_.ActiveWindow();
    if (!window || Running())
        return;
    const CommandRun run(held_);
    captureCommand_->Run(
        {window->Browser(), tabs_.ActiveTitle(), tabs_.ActiveUrl(), tabs_.IsBlankTab()});
}

void PageCommands::PrintAsImage() {
    BrowserWindow* window = tabs_.ActiveWindow();
    if (!window || tabs_.IsBlankTab() || Running())
        return;
    const CommandRun run(held_);
    const QString title = tabs_.ActiveTitle();
    const QString address = tabs_.ActiveUrl();
    orbisk::capture::CapturedPage page;
    QString unfinished;
    const auto capturePage = [&](const orbisk::print::ImagePrinter::StatusText& progress)
        -> const orbisk::imaging::Bitmap& {
        orbisk::capture::WholePageCapture capture(*window->Browser(), [&](const QString& text) {
            ShowStatusText(text);
            progress(text);
        });
        page = capture.CaptureWholePage();
        capture.RestorePageStyle();
        unfinished =
            QString::fromStdString(orbisk::capture::UnfinishedContentStatus(capture.Unfinished()));
        return page.AsBitmap();
    };
    // The image printer tells the user of its failures itself, those of the capture included.
    const auto outcome = imagePrinter_->Print(capturePage, title, address,
                                              settings_.Values().sharpenOnPrint, dialogParent_);
    ShowStatusText(outcome == orbisk::print::ImagePrinter::Outcome::Cancelled
                       ? QString::fromUtf8(orbisk::print::kPrintCancelledText)
                       : unfinished);
}

void PageCommands::PrintAsWebPage() {
    BrowserWindow* window = tabs_.ActiveWindow();
    if (!window || Running())
        return;
    const CommandRun run(held_);
    // A page that is no HTML document, or went away, and a cancelled dialog print nothing, as
    // the user sees.
    if (webPrinter_->Print(*window->Browser(), dialogParent_) ==
        orbisk::print::WebPagePrinter::Outcome::Failed) {
        ShowFailure(QString::fromStdString(
            orbisk::print::PrintFailedMessage(webPrinter_->FailureReason())));
    }
}

void PageCommands::ShowFailure(const QString& message) {
    QMessageBox::critical(dialogParent_, "Orbisk", message);
}
