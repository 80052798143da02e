#include "BrowserWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "BrowserView.h"

BrowserWindow::BrowserWindow(QWebEngineProfile* profile, const QString& homePage, QWidget* parent)
    : QMdiSubWindow(parent),
      web_(new BrowserView(profile, homePage)),
      statusBar_(new QStatusBar),
      statusPanel_(new QLabel) {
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
    setWidget(content);

    connect(web_, &BrowserView::TitleChanged, this, &BrowserWindow::ShowTitle);
    connect(web_, &BrowserView::Navigated, this, &BrowserWindow::ReportNavigation);
    connect(web_, &BrowserView::StatusTextChanged, this, &BrowserWindow::ShowPageStatus);
    connect(web_, &BrowserView::BackForwardChanged, this, &BrowserWindow::UpdateBackForward);
    connect(web_, &BrowserView::DocumentLoaded, this, &BrowserWindow::ReportDocumentLoaded);
    connect(web_, &BrowserView::NewWindowRequested, this, &BrowserWindow::OpenRequestedWindow);
}

QString BrowserWindow::StatusText() const {
    return statusPanel_->text();
}

void BrowserWindow::ShowStatusText(const QString& text) {
    statusPanel_->setText(text);
}

void BrowserWindow::AnnounceCreated() {
    emit Created(this);
}

void BrowserWindow::AnnounceActivated() {
    emit Activated(this);
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
    emit Closing(this);
    // The window is deleted a moment later; its page must not report into the frame until then.
    disconnect(web_, nullptr, this, nullptr);
    web_->Stop();
    QMdiSubWindow::closeEvent(event);
}

void BrowserWindow::ShowTitle(const QString& text) {
    setWindowTitle(text);
    emit TitleChanged(this, text);
}

void BrowserWindow::ReportNavigation(const QString&) {
    emit NavigationCompleted(this);
}

void BrowserWindow::ShowPageStatus(const QString& text) {
    statusPanel_->setText(text);
}

void BrowserWindow::UpdateBackForward(int command, bool enable) {
    if (command == BrowserView::kNavigateForward) {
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
    if (!windowFactory_)
        return;
    *newView = windowFactory_()->Browser();
}
