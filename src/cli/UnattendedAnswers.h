#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <ostream>

#include "browser/BrowserPage.h"
#include "cli/core/AddressParts.h"
#include "cli/core/CaptureArguments.h"
#include "cli/core/CommandReport.h"
#include "cli/core/LoginScope.h"

class QAuthenticator;
class QWebEngineCertificateError;

namespace orbisk::cli {

// Answers what a page asks while nobody watches, as the command line says, and tells each answer
// on notes: the page's dialogs as its BrowserPage answers them (the first few, so that a page that
// keeps asking does not flood the output), a login with --user and the password once (a second
// request for the same address means they were refused) when the LoginScope of the page's
// address covers the site that asks, none otherwise, a certificate error by refusing the page
// unless --ignore-certificate-errors. The password is never told.
class UnattendedAnswers : public QObject {
    Q_OBJECT
public:
    static constexpr int kDialogsTold = 10;

    UnattendedAnswers(browser::BrowserPage& page, const CaptureArguments& arguments,
                      PageNotes notes);

    // The address whose site, with the hosts of --login-host, may have the login; none may
    // before it is given.
    void SetPageAddress(const AddressParts& page);

    // What the user reads when the page's address ended on a login that did not succeed; empty
    // when no login was declined.
    QString LoginFailure() const { return loginFailure_; }

private:
    void TellDialog(browser::BrowserPage::Dialog dialog, const QString& message, bool accepted);
    void AnswerLogin(const QUrl& url, QAuthenticator* authenticator);
    void DeclineProxyLogin(const QString& proxyHost, QAuthenticator* authenticator);
    void AnswerCertificateError(QWebEngineCertificateError error);

    const CaptureArguments& arguments_;
    PageNotes notes_;
    int dialogs_ = 0;
    std::optional<LoginScope> loginScope_;
    QUrl loginTried_;
    QString loginFailure_;
};

}  // namespace orbisk::cli
