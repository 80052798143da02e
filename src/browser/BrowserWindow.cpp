/*
 * Frames one BrowserView with a find bar and a status bar, and passes the view's signals on to the
 * frame, mostly with the window itself as argument. The status panel shows one of three texts:
 * what the page or a command says now, else the last command's notice, else the standing notice.
 * An empty text means falling back to the notices. Starting a load drops the command's notice, and
 * closing announces itself before the view is cut off.
 */
#include "browser/BrowserWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

#include "browser/BrowserView.h"
#include "browser/FindBar.h"

namespace {

// Wide enough for any ordinary title; a page that sets thousands of characters must not stretch
// the frame's caption off the screen.
constexpr int kCaptionWidth = 600;

}  // namespace

BrowserWindow::BrowserWindow(QWebEngineProfile* profile, const QString& homePage, QWidget* parent)
    : QMdiSubWindow(parent),
      web_(new BrowserView(profile, homePage)),
      statusBar_(new QStatusBar),
      statusPanel_(new QLabel),
      loadProgress_(new QProgressBar),
      openFolder_(new QToolButton),
      findBar_(new FindBar(web_->Page())) {
    // Closing deletes the window, so whoever keeps a pointer to it must let go when Closing is
    // emitted.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Orbisk");
    LeaveCloseKeyToTheFrame();

    statusPanel_->setObjectName("StatusPanel");
    statusBar_->addWidget(statusPanel_, 1);
    statusBar_->setSizeGripEnabled(false);
    loadProgress_->setObjectName("LoadProgress");
    loadProgress_->setRange(0, 100);
    loadProgress_->setFixedWidth(120);
    loadProgress_->setMaximumHeight(14);
    loadProgress_->setFormat("%p%");
    statusBar_->addPermanentWidget(loadProgress_);
    loadProgress_->hide();
    openFolder_->setObjectName("OpenFolder");
    openFolder_->setText("フォルダを開く");
    openFolder_->setToolTip("保存したファイルのフォルダを開きます");
    openFolder_->setAutoRaise(true);
    openFolder_->setMaximumHeight(18);
    statusBar_->addPermanentWidget(openFolder_);
    openFolder_->hide();
    connect(openFolder_, &QToolButton::clicked, this, &BrowserWindow::OpenNoticeFolder);

    // The widgets were created without a parent. Adding them to this layout makes them children of
    // content, and setWidget hands content to the window, which then deletes them all.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(web_, 1);
    layout->addWidget(findBar_);
    layout->addWidget(statusBar_);
    setWidget(content);

    connect(web_, &BrowserView::TitleChanged, this, &BrowserWindow::ShowTitle);
    connect(web_, &BrowserView::Navigated, this, &BrowserWindow::ReportNavigation);
    connect(web_, &BrowserView::StatusTextChanged, this, &BrowserWindow::ShowPageStatus);
    connect(web_, &BrowserView::BackForwardChanged, this, &BrowserWindow::UpdateBackForward);
    connect(web_, &BrowserView::DocumentLoaded, this, &BrowserWindow::ReportDocumentLoaded);
    connect(web_, &BrowserView::NewWindowRequested, this, &BrowserWindow::OpenRequestedWindow);
    connect(web_, &BrowserView::LoadProgressed, this, &BrowserWindow::ShowLoadProgress);
    connect(web_, &BrowserView::AskingAbout, this,
            [this](const QString& address) { emit AskingAbout(this, address); });
    connect(web_, &BrowserView::PageRefused, this,
            [this](const QString& reason) { ShowCommandNotice(reason); });
    // Taken from the page itself, since the view has no signal for the start of a load. A
    // refusal's notice comes when a load finishes and so stays until the next one begins.
    connect(web_->Page(), &QWebEnginePage::loadStarted, this, &BrowserWindow::ClearCommandNotice);
    connect(web_, &BrowserView::DocumentLoaded, this, &BrowserWindow::HideLoadProgress);
    connect(findBar_, &FindBar::Closed, this, [this] { web_->View()->setFocus(); });
}

// The frame's close command owns Ctrl+W and closes the active window the same way; two owners of
// one key would cancel each other out.
void BrowserWindow::LeaveCloseKeyToTheFrame() {
    const QKeySequence frameKey(Qt::CTRL | Qt::Key_W);
    for (QAction* action : systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        // Only the frame's key is taken out. A close action that has Ctrl+W and Ctrl+F4 keeps
        // Ctrl+F4.
        if (keys.removeAll(frameKey) > 0)
            action->setShortcuts(keys);
    }
}

void BrowserWindow::OpenFindBar() {
    findBar_->Open();
}

// The engine reports 100 while a late part of the page (an image that never comes) still holds the
// load open; the bar says so only once the load has finished, and then it goes.
void BrowserWindow::ShowLoadProgress(int percent) {
    loadProgress_->setValue(std::min(percent, 99));
    loadProgress_->show();
}

// The bar stays away until another load starts, because the view passes on no progress after a
// load has finished.
void BrowserWindow::HideLoadProgress() {
    loadProgress_->hide();
}

QString BrowserWindow::StatusText() const {
    return statusPanel_->text();
}

// A hovered link replaces the notice, and the empty text sent when the pointer leaves it brings
// the notice back, a command's before the standing one.
void BrowserWindow::ShowStatusText(const QString& text) {
    if (!text.isEmpty())
        statusPanel_->setText(text);
    else
        statusPanel_->setText(commandNotice_.isEmpty() ? notice_ : commandNotice_);
}

void BrowserWindow::SetStandingNotice(const QString& text) {
    // Must be worked out before notice_ changes, as it compares the panel with the old notice. If
    // a link's address is showing, it stays, and the new notice appears at the next empty text.
    const bool showsNotice = statusPanel_->text().isEmpty() || statusPanel_->text() == notice_;
    notice_ = text;
    if (showsNotice && commandNotice_.isEmpty())
        statusPanel_->setText(text);
}

void BrowserWindow::ShowCommandNotice(const QString& text, const QString& file) {
    commandNotice_ = text;
    noticeFile_ = file;
    // A notice without a file also hides the button that an earlier notice may have left visible.
    openFolder_->setVisible(!file.isEmpty());
    ShowStatusText(QString());
}

void BrowserWindow::ClearCommandNotice() {
    if (commandNotice_.isEmpty())
        return;
    // Compared before the notice is cleared. If the page's own text covers the notice, that text
    // is left alone and only the stored notice goes.
    const bool showsNotice = statusPanel_->text() == commandNotice_;
    commandNotice_.clear();
    noticeFile_.clear();
    openFolder_->hide();
    if (showsNotice)
        ShowStatusText(QString());
}

// The desktop's own file manager opens the folder, as it would from any other program.
void BrowserWindow::OpenNoticeFolder() {
    if (noticeFile_.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(noticeFile_).absolutePath()));
}

// Left to the caller because nothing can be connected to the window while its constructor runs.
void BrowserWindow::AnnounceCreated() {
    emit Created(this);
}

void BrowserWindow::AnnounceActivated() {
    emit Activated(this);
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
    // Goes out while the page and the status bar are still intact, so handlers can read from them.
    emit Closing(this);
    // The window is deleted a moment later; its page must not report into the frame until then.
    disconnect(web_, nullptr, this, nullptr);
    // Stopping a load can make the page report its end, so this comes after the view's connections
    // to the window are removed.
    web_->Stop();
    QMdiSubWindow::closeEvent(event);
}

void BrowserWindow::ShowTitle(const QString& text) {
    // The caption is cut to a width in pixels, while the signal below carries the full title.
    setWindowTitle(QFontMetrics(font()).elidedText(text, Qt::ElideRight, kCaptionWidth));
    emit TitleChanged(this, text);
}

// Follows a change of address, which can come well before the page has loaded; DocumentCompleted
// marks the end of a load.
void BrowserWindow::ReportNavigation(const QString&) {
    emit NavigationCompleted(this);
}

void BrowserWindow::ShowPageStatus(const QString& text) {
    ShowStatusText(text);
}

void BrowserWindow::UpdateBackForward(int command, bool enable) {
    if (command == BrowserView::kNavigateForward) {
        // Stored before the signal, so a handler that asks ForwardAvailable() gets the new state.
        forwardAvailable_ = enable;
        emit ForwardStateChanged(enable);
    } else if (command == BrowserView::kNavigateBack) {
        backAvailable_ = enable;
        emit BackStateChanged(enable);
    }
}

void BrowserWindow::ReportDocumentLoaded(const QString&) {
    emit DocumentCompleted();
}

void BrowserWindow::OpenRequestedWindow(BrowserView** newView, bool* cancel, const QString&) {
    *cancel = true;
    // Without a factory the request ends here: it is cancelled with no view to open in, so no
    // window appears. Otherwise the factory must return a window, and the view that asked loads
    // the request into its page.
    if (!windowFactory_)
        return;
    *newView = windowFactory_()->Browser();
}
