#pragma once

#include <QString>
#include <QWidget>

#include "browser/BrowserPage.h"
#include "browser/core/PageRules.h"

class QAuthenticator;
class QWebEngineCertificateError;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

// The browser control of a browser window: the engine's view behind the operations, properties and
// events the program uses. Engine errors from GoBack, GoForward and Stop never surface.
class BrowserView : public QWidget {
    Q_OBJECT
public:
    // Command values of BackForwardChanged.
    static constexpr int kNavigateForward = 1;
    static constexpr int kNavigateBack = 2;

    // Unattended: nobody is there to answer a dialog. The page answers its own dialogs
    // (BrowserPage::AnswerDialogsUnattended); logins, certificate errors, downloads and a crashed
    // page ask nothing and are left to the owner, through the page's signals.
    enum class Attendance { User, Unattended };

    BrowserView(QWebEngineProfile* profile, const QString& homePage, QWidget* parent = nullptr,
                Attendance attendance = Attendance::User);

    // Opens an address as typed: a URL, a host name, or a local path (relative paths count from
    // the current folder).
    void Navigate(const QString& address);
    void GoHome();
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();

    QString Title() const;
    QString Url() const;
    bool Busy() const { return busy_; }
    // Whether the control holds a document, the blank page included.
    bool HasDocument() const;

    QWebEngineView* View() const { return view_; }
    orbisk::browser::BrowserPage* Page() const { return page_; }

    static QString BlankPage() {
        return QString::fromUtf8(orbisk::browser::kBlankPage.data(),
                                 static_cast<qsizetype>(orbisk::browser::kBlankPage.size()));
    }

signals:
    void TitleChanged(const QString& text);
    void Navigated(const QString& url);
    void StatusTextChanged(const QString& text);
    void BackForwardChanged(int command, bool enable);
    void DocumentLoaded(const QString& url);
    // How far the page has loaded, in percent, from the start of a load until it finishes.
    void LoadProgressed(int percent);
    // The page asks for a new window. A handler that sets *cancel and hands back the control of a
    // window of its own in *newView gets the page loaded there; the engine opens none itself.
    void NewWindowRequested(BrowserView** newView, bool* cancel, const QString& url);
    // A login or certificate box is about to ask the user about the page at this address, which
    // the page itself may not show yet.
    void AskingAbout(const QString& address);
    // The page was not opened for the reason given, in the window's words: the user refused
    // its certificate.
    void PageRefused(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectPageEvents();
    void ConnectUserDialogs(QWebEngineProfile* profile);
    void AskForLogin(const QString& key, const QString& message, QAuthenticator* authenticator);
    void AskAboutCertificate(QWebEngineCertificateError error);
    void ReportRefusedPage(bool loaded);
    void ReportCommandStates();
    void HandleNewWindowRequest(QWebEngineNewWindowRequest& request);
    void HandleDownload(QWebEngineDownloadRequest* download);
    void FollowDownload(QWebEngineDownloadRequest* download);
    void OfferReloadAfterCrash();
    void WatchForBlockedKeys(QObject* object);

    QWebEngineView* view_;
    orbisk::browser::BrowserPage* page_;
    QString homePage_;
    bool busy_ = false;
    bool backEnabled_ = false;
    bool forwardEnabled_ = false;
    // The login given for the load under way, by site or proxy and realm: the engine asking for
    // the same again means it was refused.
    QString loginGiven_;
    QString loginUser_;
    // The certificate the user refused for the load under way, as the words the window shows.
    QString refusedCertificate_;
};
