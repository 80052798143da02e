#pragma once

#include <QMdiSubWindow>
#include <functional>

class FindBar;
class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QWebEngineProfile;
class BrowserView;

// A browser window: one page in its own child window of the frame, with a status bar. What the
// frame must do when the window is created, activated or closed, or when its page reports
// something, it learns through this window's signals.
class BrowserWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    BrowserWindow(QWebEngineProfile* profile, const QString& homePage, QWidget* parent = nullptr);

    BrowserView* Browser() const { return web_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    QString StatusText() const;
    // Shows a command's progress in the status bar, as the page's own status texts are.
    void ShowStatusText(const QString& text);
    // What the status bar shows whenever neither the page nor a command shows anything: a state
    // of the whole program that must not be gone at the first link the pointer crosses.
    void SetStandingNotice(const QString& text);
    // What a command ended with, shown as the standing notice is, until the page loads another
    // document or another command ends: a notice about a file also offers to open its folder.
    void ShowCommandNotice(const QString& text, const QString& file = QString());
    // The status bar's button that opens the folder of the file a notice is about; hidden
    // without such a notice.
    QToolButton* OpenFolderButton() const { return openFolder_; }
    // The loading page's progress, beside the status texts; hidden when nothing loads.
    QProgressBar* LoadProgress() const { return loadProgress_; }
    FindBar* Finder() const { return findBar_; }
    // Opens the find bar under the page, with the keyboard in its box.
    void OpenFindBar();
    bool BackAvailable() const { return backAvailable_; }
    bool ForwardAvailable() const { return forwardAvailable_; }

    // Creates the window that a page's new-window request opens in.
    void SetWindowFactory(std::function<BrowserWindow*()> factory) {
        windowFactory_ = std::move(factory);
    }

    void AnnounceCreated();
    void AnnounceActivated();

signals:
    void Created(BrowserWindow* window);
    void Activated(BrowserWindow* window);
    void Closing(BrowserWindow* window);
    void TitleChanged(BrowserWindow* window, const QString& title);
    void NavigationCompleted(BrowserWindow* window);
    // A box asks the user about the page at address, before the page shows it.
    void AskingAbout(BrowserWindow* window, const QString& address);
    void BackStateChanged(bool enable);
    void ForwardStateChanged(bool enable);
    void DocumentCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LeaveCloseKeyToTheFrame();
    void ShowTitle(const QString& text);
    void ShowLoadProgress(int percent);
    void HideLoadProgress();
    void ReportNavigation(const QString& url);
    void ShowPageStatus(const QString& text);
    void ClearCommandNotice();
    void OpenNoticeFolder();
    void UpdateBackForward(int command, bool enable);
    void ReportDocumentLoaded(const QString& url);
    void OpenRequestedWindow(BrowserView** newView, bool* cancel, const QString& url);

    BrowserView* web_;
    QStatusBar* statusBar_;
    QLabel* statusPanel_;
    QProgressBar* loadProgress_;
    QToolButton* openFolder_;
    FindBar* findBar_;
    std::function<BrowserWindow*()> windowFactory_;
    QString notice_;
    QString commandNotice_;
    QString noticeFile_;
    bool backAvailable_ = false;
    bool forwardAvailable_ = false;
};
