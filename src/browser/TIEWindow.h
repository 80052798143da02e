#pragma once

#include <QMdiSubWindow>
#include <functional>

class QLabel;
class QStatusBar;
class QWebEngineProfile;
class TEmbeddedWB;

// A browser window: one page in its own child window of the frame, with a status bar. What the
// frame must do when the window is created, activated or closed, or when its page reports
// something, it learns through this window's signals.
class TIEWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    TIEWindow(QWebEngineProfile* profile, const QString& homePage, QWidget* parent = nullptr);

    TEmbeddedWB* Web() const { return web_; }
    QStatusBar* StatusBar1() const { return statusBar_; }
    QString StatusText() const;
    // Shows a command's progress in the status bar, as the page's own status texts are.
    void ShowStatusText(const QString& text);
    bool BackAvailable() const { return backAvailable_; }
    bool ForwardAvailable() const { return forwardAvailable_; }

    // Creates the window that a page's new-window request opens in.
    void SetWindowFactory(std::function<TIEWindow*()> factory) {
        windowFactory_ = std::move(factory);
    }

    void FormCreate();
    void FormActivate();

signals:
    void Created(TIEWindow* window);
    void Activated(TIEWindow* window);
    void Closing(TIEWindow* window);
    void TitleChanged(TIEWindow* window, const QString& title);
    void NavigationCompleted(TIEWindow* window);
    void BackStateChanged(bool enable);
    void ForwardStateChanged(bool enable);
    void DocumentCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void WebTitleChange(const QString& text);
    void WebNavigateComplete2(const QString& url);
    void WebStatusTextChange(const QString& text);
    void WebCommandStateChange(int command, bool enable);
    void WebDocumentComplete(const QString& url);
    void WebNewWindow3(TEmbeddedWB** ppDisp, bool* cancel, const QString& url);

    TEmbeddedWB* web_;
    QStatusBar* statusBar_;
    QLabel* statusPanel_;
    std::function<TIEWindow*()> windowFactory_;
    bool backAvailable_ = false;
    bool forwardAvailable_ = false;
};
