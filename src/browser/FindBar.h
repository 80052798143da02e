#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineFindTextResult;
class QWebEnginePage;

// The bar under a page that finds text in it: typing searches from the top, Enter and the next
// button go to the next match, Shift+Enter and the previous button to the one before, and the
// count of matches shows beside them; a new document in the page is searched again for the bar's
// text. Esc or the close button hides the bar and clears the highlighting.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWebEnginePage* page, QWidget* parent = nullptr);

    // Shows the bar with its text selected, so that typing replaces the last search.
    void Open();
    void Close();

    QLineEdit* SearchBox() const { return searchBox_; }
    QString MatchText() const;

signals:
    // The bar has closed; the page should take the keyboard back.
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Find(bool backward);
    void SearchNewDocument();
    void ShowResult(const QWebEngineFindTextResult& result);

    QWebEnginePage* page_;
    QLineEdit* searchBox_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* matches_;
};
