#pragma once

#include <QDialog>

class QLineEdit;
class QAuthenticator;
class QUrl;

// Asks for the user name and password a site or a proxy wants. What is typed goes to the engine
// and nowhere else: it is neither stored nor logged.
class AuthenticationDialog : public QDialog {
    Q_OBJECT
public:
    AuthenticationDialog(const QString& message, QWidget* parent);

    QString User() const;
    QString Password() const;

    // Fills the authenticator from the dialog, or cancels the request when the user declines.
    static void Ask(QWidget* parent, const QString& message, QAuthenticator* authenticator);
    static QString SiteMessage(const QUrl& url, const QString& realm);
    static QString ProxyMessage(const QString& proxyHost, const QString& realm);

private:
    QLineEdit* user_;
    QLineEdit* password_;
};
