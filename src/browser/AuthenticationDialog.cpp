/*
 * Builds a modal login prompt and copies its outcome into the engine's authenticator. A caller
 * composes the text with one of the two message functions and passes it to Ask, which shows the
 * dialog, waits, and writes back either the typed credentials or a null authenticator.
 */
#include "browser/AuthenticationDialog.h"

#include <QAuthenticator>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

AuthenticationDialog::AuthenticationDialog(const QString& message, QWidget* parent)
    : QDialog(parent), user_(new QLineEdit(this)), password_(new QLineEdit(this)) {
    setWindowTitle("認証");
    setObjectName("AuthenticationDialog");
    user_->setObjectName("user");
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);

    auto* text = new QLabel(message, this);
    // The message carries a realm the server chose; under the label's default format, text that
    // looks like markup would be rendered as such.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("ユーザー名:", user_);
    form->addRow("パスワード:", password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString AuthenticationDialog::User() const {
    return user_->text();
}

QString AuthenticationDialog::Password() const {
    return password_->text();
}

void AuthenticationDialog::Ask(QWidget* parent, const QString& message,
                               QAuthenticator* authenticator) {
    // exec blocks until the dialog closes, so the authenticator is settled before the calling
    // signal handler returns to the engine.
    AuthenticationDialog dialog(message, parent);
    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(dialog.User());
        authenticator->setPassword(dialog.Password());
    } else {
        // A null authenticator tells the engine the user declined.
        *authenticator = QAuthenticator();
    }
}

QString AuthenticationDialog::SiteMessage(const QUrl& url, const QString& realm) {
    // Passing both values to one arg call substitutes them in a single pass, so a "%2" inside the
    // host is not replaced by the realm.
    return QString("%1 がユーザー名とパスワードを求めています。\n領域: %2").arg(url.host(), realm);
}

QString AuthenticationDialog::ProxyMessage(const QString& proxyHost, const QString& realm) {
    return QString("プロキシ %1 がユーザー名とパスワードを求めています。\n領域: %2")
        .arg(proxyHost, realm);
}
