/*
 * Wraps one browser control and a status line in an MDI subwindow and stands between the control
 * and the frame. The control's signals come in through the Web handlers, which update the title,
 * status text or back and forward flags and mostly send a signal of the window's own onward.
 * FormCreate and FormActivate only announce the window, so their caller decides when that happens.
 * Closing announces itself first, then cuts the control off.
 */
#include "TIEWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "TEmbeddedWB.h"

TIEWindow::TIEWindow(QWebEngineProfile* profile, const QString& homePage, QWidget* parent)
    : QMdiSubWindow(parent),
      web_(new TEmbeddedWB(profile, homePage)),
      statusBar_(new QStatusBar),
      statusPanel_(new QLabel) {
    // Closing deletes the window, so whoever keeps a pointer received from its signals has to drop
    // it by then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Orbisk");

    statusPanel_->setObjectName("StatusPanel");
    statusBar_->addWidget(statusPanel_, 1);
    statusBar_->setSizeGripEnabled(false);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(web_, 1);
    layout->addWidget(statusBar_);
    // The subwindow takes ownership of content, and with it of the control and status bar that the
    // layout placed there.
    setWidget(content);

    connect(web_, &TEmbeddedWB::TitleChange, this, &TIEWindow::WebTitleChange);
    connect(web_, &TEmbeddedWB::NavigateComplete2, this, &TIEWindow::WebNavigateComplete2);
    connect(web_, &TEmbeddedWB::StatusTextChange, this, &TIEWindow::WebStatusTextChange);
    connect(web_, &TEmbeddedWB::CommandStateChange, this, &TIEWindow::WebCommandStateChange);
    connect(web_, &TEmbeddedWB::DocumentComplete, this, &TIEWindow::WebDocumentComplete);
    connect(web_, &TEmbeddedWB::NewWindow3, this, &TIEWindow::WebNewWindow3);
}

QString TIEWindow::StatusText() const {
    return statusPanel_->text();
}

void TIEWindow::ShowStatusText(const QString& text) {
    statusPanel_->setText(text);
}

void TIEWindow::FormCreate() {
    emit Created(this);
}

void TIEWindow::FormActivate() {
    emit Activated(this);
}

void TIEWindow::closeEvent(QCloseEvent* event) {
    // Goes out while the control is still connected and running, so a handler can still use the
    // window.
    emit Closing(this);
    // The window is deleted a moment later; its page must not report into the frame until then.
    disconnect(web_, nullptr, this, nullptr);
    // Comes after the disconnect, so signals raised by stopping no longer reach this window's
    // handlers.
    web_->Stop();
    QMdiSubWindow::closeEvent(event);
}

void TIEWindow::WebTitleChange(const QString& text) {
    setWindowTitle(text);
    emit TitleChanged(this, text);
}

void TIEWindow::WebNavigateComplete2(const QString&) {
    emit NavigationCompleted(this);
}

void TIEWindow::WebStatusTextChange(const QString& text) {
    statusPanel_->setText(text);
}

void TIEWindow::WebCommandStateChange(int command, bool enable) {
    if (command == TEmbeddedWB::CSC_NAVIGATEFORWARD) {
        // The signal does not say which window sent it; the flag keeps this window's own last
        // state.
        forwardAvailable_ = enable;
        emit ForwardStateChanged(enable);
    } else if (command == TEmbeddedWB::CSC_NAVIGATEBACK) {
        backAvailable_ = enable;
        emit BackStateChanged(enable);
    }
}

void TIEWindow::WebDocumentComplete(const QString&) {
    emit DocumentCompleted();
}

void TIEWindow::WebNewWindow3(TEmbeddedWB** ppDisp, bool* cancel, const QString&) {
    *cancel = true;
    // Without a factory the request stays cancelled and *ppDisp is left as it came. A factory that
    // is set must return a window, as its result is used at once.
    if (!windowFactory_)
        return;
    *ppDisp = windowFactory_()->Web();
}
