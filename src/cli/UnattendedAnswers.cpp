/*
 * Settles the questions a page raises through its signals, so that none waits for a person.
 * Dialogs are already answered when they arrive here and are only reported; logins and certificate
 * errors are decided here from the arguments. Dialogs, proxy logins and certificate errors are
 * told through notes_, while a declined site login is kept in loginFailure_ for the caller to
 * read. SetPageAddress has to come before the first login request, or the login is withheld.
 */
#include "cli/UnattendedAnswers.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>

#include "cli/PageAddress.h"

namespace orbisk::cli {

namespace {

constexpr qsizetype kLongestMessage = 200;

// The page's words on one line, without characters that would steer a terminal.
std::string OneLine(const QString& message) {
    // simplified turns line breaks and tabs into single spaces before control characters are
    // dropped; the other way round, two words on separate lines would run together.
    QString line = message.simplified();
    line.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (line.size() > kLongestMessage) {
        line = line.left(kLongestMessage) + "...";
    }
    return line.toStdString();
}

const char* Asked(browser::BrowserPage::Dialog dialog) {
    switch (dialog) {
        case browser::BrowserPage::Dialog::Alert:
            return "showed an alert";
        case browser::BrowserPage::Dialog::Confirm:
            return "asked to confirm";
        case browser::BrowserPage::Dialog::Prompt:
            return "asked for text";
    }
    return "asked";
}

}  // namespace

// arguments is kept by reference and must outlive this object.
UnattendedAnswers::UnattendedAnswers(browser::BrowserPage& page, const CaptureArguments& arguments,
                                     PageNotes notes)
    : arguments_(arguments), notes_(std::move(notes)) {
    connect(&page, &browser::BrowserPage::DialogAnswered, this, &UnattendedAnswers::TellDialog);
    connect(&page, &QWebEnginePage::authenticationRequired, this, &UnattendedAnswers::AnswerLogin);
    connect(&page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl&, QAuthenticator* authenticator, const QString& proxyHost) {
                DeclineProxyLogin(proxyHost, authenticator);
            });
    connect(&page, &QWebEnginePage::certificateError, this,
            &UnattendedAnswers::AnswerCertificateError);
}

void UnattendedAnswers::TellDialog(browser::BrowserPage::Dialog dialog, const QString& message,
                                   bool accepted) {
    ++dialogs_;
    // Dialogs 1 to 10 are told, the 11th brings the one closing notice, and from the 12th on
    // nothing is said.
    if (dialogs_ <= kDialogsTold) {
        notes_(std::string("the page ") + Asked(dialog) + " \"" + OneLine(message) +
               "\"; answered " + (accepted ? "OK" : "Cancel"));
    } else if (dialogs_ == kDialogsTold + 1) {
        notes_("further dialogs of the page are answered the same way without being reported");
    }
}

void UnattendedAnswers::SetPageAddress(const AddressParts& page) {
    // emplace replaces an earlier scope, so the last address given counts.
    loginScope_.emplace(page, arguments_.loginHosts);
}

void UnattendedAnswers::AnswerLogin(const QUrl& url, QAuthenticator* authenticator) {
    // Read before the authenticator is reset below, which would lose the realm the messages quote.
    const QString realm = authenticator->realm();
    // The engine asks again for the same address when a login did not work. The first request for
    // an address finds another one, or none, in loginTried_ and may get the login; the next one in
    // a row for it is declined, which keeps a wrong password from being sent over and over.
    const bool refused = url == loginTried_;
    const bool covered = loginScope_ && loginScope_->Covers(PageAddress::PartsOf(url));
    if (!arguments_.user.empty() && covered && !refused) {
        loginTried_ = url;
        authenticator->setUser(QString::fromStdString(arguments_.user));
        authenticator->setPassword(QString::fromStdString(arguments_.password.value_or("")));
        return;
    }
    *authenticator = QAuthenticator();
    // An empty authenticator declines the login. Refusal is tested first, as the user is then to
    // be told of a wrong login and not of a missing one. The last declined request decides the
    // text.
    if (refused) {
        loginFailure_ =
            QString("%1 refused the user name and password given for \"%2\"")
                .arg(url.toString(QUrl::RemovePassword), QString::fromStdString(arguments_.user));
    } else if (!arguments_.user.empty()) {
        loginFailure_ = QString(
                            "%1 needs a user name and password (realm \"%2\"); the login of "
                            "--user goes only to the site of the address and to the hosts "
                            "named with --login-host HOST[:PORT]")
                            .arg(url.toString(QUrl::RemovePassword), realm);
    } else {
        loginFailure_ = QString(
                            "%1 needs a user name and password (realm \"%2\"); give them "
                            "with --user NAME and --password-file FILE")
                            .arg(url.toString(QUrl::RemovePassword), realm);
    }
}

// Leaves loginFailure_ alone, so LoginFailure speaks only of logins that sites asked for.
void UnattendedAnswers::DeclineProxyLogin(const QString& proxyHost, QAuthenticator* authenticator) {
    *authenticator = QAuthenticator();
    notes_("the proxy " + proxyHost.toStdString() +
           " needs a login, which the capture cannot give");
}

void UnattendedAnswers::AnswerCertificateError(QWebEngineCertificateError error) {
    const std::string what = "the certificate of " + error.url().host().toStdString() +
                             " is not valid (" + OneLine(error.description()) + ")";
    // The option alone is not enough: an error the engine does not let anyone override is still
    // rejected. Each path ends in accepting or rejecting, so the load is not left waiting for a
    // decision.
    if (arguments_.ignoreCertificateErrors && error.isOverridable()) {
        notes_(what + "; ignored as --ignore-certificate-errors asks");
        error.acceptCertificate();
        return;
    }
    if (arguments_.ignoreCertificateErrors) {
        notes_(what + "; this error cannot be ignored");
    } else {
        notes_(what + "; the page is refused (--ignore-certificate-errors captures it anyway)");
    }
    error.rejectCertificate();
}

}  // namespace orbisk::cli
