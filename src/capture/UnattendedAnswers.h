#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <ostream>

#include "BrowserPage.h"
#include "capture/core/CaptureArguments.h"

class QAuthenticator;
class QWebEngineCertificateError;

namespace orbisk::capture {

// Answers what a page asks while nobody watches, as the command line says, and tells each answer
// on err: the page's dialogs as its BrowserPage answers them (the first few, so that a page that
// keeps asking does not flood the output), a login with --user and the password once (a second
// request for the same address means they were refused), none without them, a certificate error
// by refusing the page unless --ignore-certificate-errors. The password is never told.
class UnattendedAnswers : public QObject {
    Q_OBJECT
public:
    static constexpr int kDialogsTold = 10;

    UnattendedAnswers(browser::BrowserPage& page, const CaptureArguments& arguments,
                      std::ostream& err);

    // What the user reads when the page's address ended on a login that did not succeed; empty
    // when no login was declined.
    QString LoginFailure() const { return loginFailure_; }

private:
    void TellDialog(browser::BrowserPage::Dialog dialog, const QString& message, bool accepted);
    void AnswerLogin(const QUrl& url, QAuthenticator* authenticator);
    void DeclineProxyLogin(const QString& proxyHost, QAuthenticator* authenticator);
    void AnswerCertificateError(QWebEngineCertificateError error);

    const CaptureArguments& arguments_;
    std::ostream& err_;
    int dialogs_ = 0;
    QUrl loginTried_;
    QString loginFailure_;
};

}  // namespace orbisk::capture
