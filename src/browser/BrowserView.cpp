/*
 * Wraps the engine's view and turns its page signals into the control's own, which the owning
 * window listens to. Loading state runs from loadStarted to loadFinished, and what was remembered
 * about a login or a refused certificate is dropped when the load finishes. With a user present,
 * logins, certificate errors, downloads and crashes open boxes; otherwise those signals are not
 * connected here. Boxes for certificates and crashes are put off until the engine's signal has
 * returned, while a login has to be answered inside it. An event filter on the widgets inside the
 * view keeps one shortcut from the engine.
 */
#include "browser/BrowserView.h"

#include <QAction>
#include <QAuthenticator>
#include <QChildEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <utility>

#include "browser/AuthenticationDialog.h"
#include "browser/core/CertificateProblem.h"

namespace {

// Tests for Ctrl among the modifiers rather than for Ctrl alone, so Ctrl+Shift+N is blocked as
// well.
bool IsBlockedKey(const QKeyEvent* key) {
    // Ctrl+N would be the engine's new-window shortcut; new windows come only from the program.
    return key->key() == Qt::Key_N && (key->modifiers() & Qt::ControlModifier);
}

QString DownloadName(const QWebEngineDownloadRequest* download) {
    return QFileInfo(download->downloadFileName()).fileName();
}

}  // namespace

BrowserView::BrowserView(QWebEngineProfile* profile, const QString& homePage, QWidget* parent,
                         Attendance attendance)
    : QWidget(parent),
      view_(new QWebEngineView(this)),
      page_(new orbisk::browser::BrowserPage(profile, view_)),
      homePage_(homePage.isEmpty() ? BlankPage() : homePage) {
    // The page is a child of the view and is deleted with it, so pointers handed out by Page() end
    // with this control.
    view_->setPage(page_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // A window taking the keyboard gives it to its first widget that accepts it: that is the page,
    // also before the engine has made the widget that takes its input.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(view_);
    // Covers the widgets that exist now; eventFilter adds those the engine creates later.
    WatchForBlockedKeys(view_);
    ConnectPageEvents();
    if (attendance == Attendance::User) {
        ConnectUserDialogs(profile);
    } else {
        page_->AnswerDialogsUnattended();
    }
}

void BrowserView::ConnectPageEvents() {
    QWebEnginePage* page = Page();
    connect(page, &QWebEnginePage::titleChanged, this, &BrowserView::TitleChanged);
    connect(page, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& url) { emit Navigated(url.toString()); });
    connect(page, &QWebEnginePage::linkHovered, this, &BrowserView::StatusTextChanged);
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        // busy_ brackets the load. Progress that arrives outside it is dropped, so a late report
        // cannot bring back a progress display that was already taken down.
        busy_ = true;
        emit LoadProgressed(0);
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (busy_)
            emit LoadProgressed(percent);
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool loaded) {
        // Cleared first, so handlers of the signals below find Busy() false. A refusal is reported
        // before DocumentLoaded, which goes out for failed loads too.
        busy_ = false;
        ReportRefusedPage(loaded);
        emit DocumentLoaded(Url());
    });
    connect(page->action(QWebEnginePage::Back), &QAction::changed, this,
            &BrowserView::ReportCommandStates);
    connect(page->action(QWebEnginePage::Forward), &QAction::changed, this,
            &BrowserView::ReportCommandStates);
    connect(page, &QWebEnginePage::newWindowRequested, this, &BrowserView::HandleNewWindowRequest);
}

void BrowserView::ConnectUserDialogs(QWebEngineProfile* profile) {
    QWebEnginePage* page = Page();
    // The profile announces downloads for every page that uses it, so each control hears of the
    // others' downloads and HandleDownload has to pick out its own.
    connect(profile, &QWebEngineProfile::downloadRequested, this, &BrowserView::HandleDownload);
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) {
                emit AskingAbout(url.toString());
                // The key names who asks. Its prefix keeps a proxy and a site with the same name
                // and realm apart, and authority() includes a port given in the URL, so host:8080
                // and host:8443 count as different sites.
                AskForLogin("site " + url.authority() + " " + authenticator->realm(),
                            AuthenticationDialog::SiteMessage(url, authenticator->realm()),
                            authenticator);
            });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
                emit AskingAbout(url.toString());
                AskForLogin("proxy " + proxyHost + " " + authenticator->realm(),
                            AuthenticationDialog::ProxyMessage(proxyHost, authenticator->realm()),
                            authenticator);
            });
    connect(page, &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError& reported) {
                // The signal hands over a const reference, while deferring needs an object that
                // can be changed. The copy also keeps the error available to the timer's lambda
                // after this handler has returned.
                QWebEngineCertificateError error = reported;
                // An error that cannot be overridden leaves the user no choice, so no box opens
                // and no refusal is remembered.
                if (!error.isOverridable())
                    return;
                error.defer();
                // The box runs its own event loop, so it opens only after the engine's signal has
                // unwound. With this as context, the call is dropped if the control is deleted
                // first.
                QTimer::singleShot(0, this, [this, error] { AskAboutCertificate(error); });
            });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                QTimer::singleShot(0, this, &BrowserView::OfferReloadAfterCrash);
            });
}

// The engine asks again, for the same load, only when the site or proxy refused what was given.
void BrowserView::AskForLogin(const QString& key, const QString& message,
                              QAuthenticator* authenticator) {
    // Compared before the remembered login is cleared. The first request for a key finds
    // loginGiven_ empty and is not a refusal; after OK the key is stored, so a second request for
    // it in the same load is one and gets the user name filled in. A key is never empty, so a
    // cleared loginGiven_ matches nothing.
    const bool refused = key == loginGiven_;
    AuthenticationDialog dialog(message, this, refused, refused ? loginUser_ : QString());
    loginGiven_.clear();
    loginUser_.clear();
    if (dialog.exec() != QDialog::Accepted) {
        // A null authenticator tells the engine the user declined.
        *authenticator = QAuthenticator();
        // Nothing is remembered after Cancel, so the next request from the same place opens
        // without the refusal text.
        return;
    }
    authenticator->setUser(dialog.User());
    authenticator->setPassword(dialog.Password());
    loginGiven_ = key;
    loginUser_ = dialog.User();
}

// The error was deferred, so the load waits until one of the two branches answers it. Anything but
// Yes refuses, and No is the default button.
void BrowserView::AskAboutCertificate(QWebEngineCertificateError error) {
    const QString host = error.url().host();
    const int code = int(error.type());
    emit AskingAbout(error.url().toString());
    const auto answer = QMessageBox::warning(
        this, "証明書エラー",
        QString("%1 のセキュリティ証明書に問題があります。\n\n%2\n\nこのまま続行しますか？")
            .arg(host, QString::fromStdString(orbisk::browser::CertificateProblem(code))),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        error.acceptCertificate();
        return;
    }
    // Stored before the rejection, because ReportRefusedPage picks it up when the load that the
    // rejection ends reports its finish.
    refusedCertificate_ =
        QString::fromStdString(orbisk::browser::CertificateRefusedNotice(host.toStdString(), code));
    error.rejectCertificate();
}

// The engine shows its own page for a refused certificate, which speaks of a site that may be
// down; the window says what really happened.
void BrowserView::ReportRefusedPage(bool loaded) {
    loginGiven_.clear();
    loginUser_.clear();
    // Taken and emptied even when the load succeeded. A certificate refused for a mere part of a
    // page that did load is thus not reported, and the words cannot turn up at a later load.
    const QString refused = std::exchange(refusedCertificate_, QString());
    if (!loaded && !refused.isEmpty())
        emit PageRefused(refused);
}

// QAction::changed fires for any property of the action, so the states are compared with the last
// ones sent and only a difference goes out. Going back from the third page to the second enables
// forward and emits that alone, since back was enabled already.
void BrowserView::ReportCommandStates() {
    const bool back = Page()->action(QWebEnginePage::Back)->isEnabled();
    const bool forward = Page()->action(QWebEnginePage::Forward)->isEnabled();
    if (forward != forwardEnabled_) {
        forwardEnabled_ = forward;
        emit BackForwardChanged(kNavigateForward, forward);
    }
    if (back != backEnabled_) {
        backEnabled_ = back;
        emit BackForwardChanged(kNavigateBack, back);
    }
}

void BrowserView::HandleNewWindowRequest(QWebEngineNewWindowRequest& request) {
    // The handler writes its answer through pointers to these locals, so it must be connected
    // directly and answer before it returns. If it leaves either one unset, the request is not
    // opened anywhere.
    BrowserView* target = nullptr;
    bool cancel = false;
    emit NewWindowRequested(&target, &cancel, request.requestedUrl().toString());
    // Opening the request in the program's own window keeps what the page sent with it (form
    // data, the link to its opener) and starts the load there.
    if (cancel && target)
        request.openIn(target->Page());
}

void BrowserView::OfferReloadAfterCrash() {
    const auto answer = QMessageBox::warning(this, "Orbisk",
                                             "このページを表示していた処理が異常終了しました。\n"
                                             "ページを再読み込みしますか？",
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        view_->reload();
}

void BrowserView::HandleDownload(QWebEngineDownloadRequest* download) {
    // Skips downloads of other pages on the same profile and those that something else has already
    // accepted or cancelled.
    if (download->page() != Page() ||
        download->state() != QWebEngineDownloadRequest::DownloadRequested) {
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        this, "名前を付けて保存", QDir(folder).filePath(download->suggestedFileName()), QString(),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    // Connected before accept() starts the transfer, so that even a very short download has its
    // end reported.
    FollowDownload(download);
    download->accept();
}

void BrowserView::FollowDownload(QWebEngineDownloadRequest* download) {
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download] {
        const qint64 total = download->totalBytes();
        // Without a known total there is no percentage, and the amount is given in whole KB. With
        // 512 of 2048 bytes the text says 25%; with 3000 bytes of an unknown total it says 2 KB.
        const QString amount = total > 0
                                   ? QString("%1%").arg(download->receivedBytes() * 100 / total)
                                   : QString("%1 KB").arg(download->receivedBytes() / 1024);
        emit StatusTextChanged(
            QString("%1 をダウンロード中... %2").arg(DownloadName(download), amount));
    });
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        const QString name = DownloadName(download);
        switch (download->state()) {
            case QWebEngineDownloadRequest::DownloadCompleted:
                emit StatusTextChanged(QString("%1 のダウンロードが完了しました").arg(name));
                break;
            case QWebEngineDownloadRequest::DownloadInterrupted:
                // The status text goes out first because the box below blocks until it is closed.
                emit StatusTextChanged(QString("%1 のダウンロードに失敗しました").arg(name));
                QMessageBox::warning(this, "Orbisk",
                                     QString("%1 をダウンロードできませんでした。\n%2")
                                         .arg(name, download->interruptReasonString()));
                break;
            default:
                emit StatusTextChanged(QString("%1 のダウンロードを中止しました").arg(name));
                break;
        }
    });
}

// Filters the object and, recursively, its child widgets. Each of them then reports its own
// ChildAdded to eventFilter, so widgets nested at any depth are reached.
void BrowserView::WatchForBlockedKeys(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            WatchForBlockedKeys(child);
    }
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded: {
            // The engine creates the widget that takes keyboard input only once it renders.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                WatchForBlockedKeys(child);
            break;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (IsBlockedKey(static_cast<QKeyEvent*>(event))) {
                // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key
                // press instead of triggering a shortcut. The press and release that follow are
                // swallowed here, so the engine never sees them.
                event->accept();
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void BrowserView::Navigate(const QString& address) {
    // Given a folder, fromUserInput looks for an existing file of that name there first, so such a
    // file wins over a host spelled the same.
    view_->load(QUrl::fromUserInput(address, QDir::currentPath()));
}

void BrowserView::GoHome() {
    // Never empty: the constructor puts the blank page in place of an empty home page.
    Navigate(homePage_);
}

void BrowserView::GoBack() {
    view_->back();
}

void BrowserView::GoForward() {
    view_->forward();
}

void BrowserView::Refresh() {
    view_->reload();
}

void BrowserView::Stop() {
    view_->stop();
}

QString BrowserView::Title() const {
    return Page()->title();
}

QString BrowserView::Url() const {
    return Page()->url().toString();
}

bool BrowserView::HasDocument() const {
    return !Page()->url().isEmpty();
}
