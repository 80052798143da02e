/*
 * Builds the modal login box and reads back what was typed. The caller words the request with one
 * of the static message functions, hands it to the constructor, runs the box and reads the two
 * fields once it was accepted. The refusal line sits above the request and is hidden on a first
 * try.
 */
#include "browser/AuthenticationDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

AuthenticationDialog::AuthenticationDialog(const QString& message, QWidget* parent, bool refused,
                                           const QString& user)
    : QDialog(parent),
      refusal_(new QLabel(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)) {
    setWindowTitle("認証");
    setObjectName("AuthenticationDialog");
    user_->setObjectName("user");
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);

    refusal_->setObjectName("refusal");
    refusal_->setTextFormat(Qt::PlainText);
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet("color: #b00000; font-weight: bold;");
    refusal_->setText(refused ? QString::fromUtf8(kRefused) : QString());
    refusal_->setVisible(refused);
    user_->setText(user);
    // After a refusal the user name is usually right and the password wrong.
    if (refused && !user.isEmpty())
        password_->setFocus(Qt::OtherFocusReason);

    // The message carries a realm worded by the server. As plain text, markup in it appears
    // literally instead of being rendered.
    auto* text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("ユーザー名:", user_);
    form->addRow("パスワード:", password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refusal_);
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

QString AuthenticationDialog::RefusalText() const {
    return refusal_->text();
}

QString AuthenticationDialog::SiteMessage(const QUrl& url, const QString& realm) {
    // Both values go in with one arg call, which replaces the markers in a single pass. A realm
    // that itself contains "%1" is therefore shown as it came; chained calls would substitute into
    // it.
    return QString("%1 がユーザー名とパスワードを求めています。\n領域: %2").arg(url.host(), realm);
}

QString AuthenticationDialog::ProxyMessage(const QString& proxyHost, const QString& realm) {
    return QString("プロキシ %1 がユーザー名とパスワードを求めています。\n領域: %2")
        .arg(proxyHost, realm);
}
