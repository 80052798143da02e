/*
 * Runs the engine's text search from the text in the search box, which is the only search term
 * kept. Typing, Enter, the two buttons and a finished load all end in Find, which passes the text
 * to the page. The answer comes back later through findTextFinished to ShowResult, which writes
 * the label. The bar starts hidden; Open shows it, and Close hides it and ends the search.
 */
#include "browser/FindBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace {

QToolButton* BarButton(const QString& iconName, const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme(iconName));
    button->setText(text);
    button->setToolTip(text);
    button->setAutoRaise(true);
    return button;
}

// The cast is unchecked, so callers must first make sure that the event is a ShortcutOverride or a
// KeyPress, both of which Qt delivers as a QKeyEvent.
bool IsEscape(const QEvent* event) {
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}  // namespace

FindBar::FindBar(QWebEnginePage* page, QWidget* parent)
    : QWidget(parent),
      page_(page),
      searchBox_(new QLineEdit(this)),
      previous_(BarButton("go-up", "前を検索", this)),
      next_(BarButton("go-down", "次を検索", this)),
      matches_(new QLabel(this)) {
    setObjectName("findBar");
    searchBox_->setObjectName("findBox");
    searchBox_->setPlaceholderText("ページ内を検索");
    searchBox_->setClearButtonEnabled(true);
    searchBox_->installEventFilter(this);
    matches_->setObjectName("findMatches");
    auto* close = BarButton("window-close", "閉じる", this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(new QLabel("検索:", this));
    layout->addWidget(searchBox_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(matches_);
    layout->addStretch(1);
    layout->addWidget(close);

    connect(searchBox_, &QLineEdit::textChanged, this, [this] { Find(false); });
    // returnPressed carries no modifiers, so Shift is read from the application's keyboard state.
    connect(searchBox_, &QLineEdit::returnPressed, this,
            [this] { Find(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(previous_, &QToolButton::clicked, this, [this] { Find(true); });
    connect(next_, &QToolButton::clicked, this, [this] { Find(false); });
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    connect(page_, &QWebEnginePage::findTextFinished, this, &FindBar::ShowResult);
    // The old count goes as soon as a load starts; loadFinished then searches again and brings the
    // new one.
    connect(page_, &QWebEnginePage::loadStarted, matches_, &QLabel::clear);
    connect(page_, &QWebEnginePage::loadFinished, this, &FindBar::SearchNewDocument);
    hide();
}

void FindBar::Open() {
    show();
    searchBox_->setFocus(Qt::ShortcutFocusReason);
    searchBox_->selectAll();
}

void FindBar::Close() {
    // Closing a bar that is already hidden does nothing, so Closed is sent once for each time it
    // was open. isHidden, unlike isVisible, does not depend on whether the parent window is
    // showing.
    if (isHidden())
        return;
    hide();
    // Searching for an empty string ends the engine's search and removes its highlighting.
    page_->findText(QString());
    matches_->clear();
    emit Closed();
}

QString FindBar::MatchText() const {
    return matches_->text();
}

void FindBar::Find(bool backward) {
    const QString text = searchBox_->text();
    if (text.isEmpty()) {
        page_->findText(QString());
        matches_->clear();
        return;
    }
    // Without flags the engine searches forward and ignores case.
    page_->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

// The count shown is always the document's the page shows now: the one before took its matches
// with it.
void FindBar::SearchNewDocument() {
    if (isHidden() || searchBox_->text().isEmpty())
        return;
    Find(false);
}

void FindBar::ShowResult(const QWebEngineFindTextResult& result) {
    // Results arrive after Find has returned. One that comes once the box is empty would otherwise
    // write a count, or the not-found text, into the label Find has just cleared.
    if (searchBox_->text().isEmpty())
        return;
    if (result.numberOfMatches() == 0) {
        matches_->setText("見つかりません");
    } else {
        // The third of twelve matches shows as "3 / 12 件".
        matches_->setText(
            QString("%1 / %2 件").arg(result.activeMatch()).arg(result.numberOfMatches()));
    }
}

// Esc belongs to the bar while its box has the keyboard, not to the frame's Stop command.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBox_) {
        // Qt sends ShortcutOverride before it tries the shortcuts; accepting it makes the same Esc
        // arrive as the ordinary KeyPress handled below.
        if (event->type() == QEvent::ShortcutOverride && IsEscape(event)) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && IsEscape(event)) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
