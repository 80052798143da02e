#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QAuthenticator;
class QUrl;

// Asks for the user name and password a site or a proxy wants. What is typed goes to the engine
// and nowhere else: it is neither stored nor logged, and only the user name is offered again, in
// the box that says the login was refused.
class AuthenticationDialog : public QDialog {
    Q_OBJECT
public:
    // refused: the site turned down the login just given for the same request, which the box
    // says, with the user name typed then.
    AuthenticationDialog(const QString& message, QWidget* parent, bool refused = false,
                         const QString& user = QString());

    QString User() const;
    QString Password() const;
    // The words that the last login was refused; empty unless it was.
    QString RefusalText() const;

    static constexpr const char* kRefused =
        "ユーザー名またはパスワードが正しくないため、ログインできませんでした。"
        "もう一度入力してください。";

    static QString SiteMessage(const QUrl& url, const QString& realm);
    static QString ProxyMessage(const QString& proxyHost, const QString& realm);

private:
    QLabel* refusal_;
    QLineEdit* user_;
    QLineEdit* password_;
};
