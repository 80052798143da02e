#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class BrowserWindow;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWebEngineProfile;
class QWidget;

// The browser windows of the frame: the area they live in, the tab row with one tab per window
// (found by its window, never by position), and the Window menu's list and arrangements. What the
// frame's shared controls must show, it learns through the signals.
class WindowTabs : public QObject {
    Q_OBJECT
public:
    WindowTabs(QWebEngineProfile* profile, QWidget* parent);

    QTabBar* TabRow() const { return tabRow_; }
    QMdiArea* Area() const { return area_; }

    // The page a window shows when it goes home.
    void SetHomePage(const QString& homePage) { homePage_ = homePage; }

    BrowserWindow* CreateWindow();
    BrowserWindow* OpenInNewWindow(const QString& address);

    QList<BrowserWindow*> Windows() const;
    BrowserWindow* ActiveWindow() const;
    BrowserWindow* TabWindow(int index) const;
    int TabIndexOf(const BrowserWindow* window) const;
    QString TabCaption(int index) const;
    QString ActiveTitle() const;
    QString ActiveUrl() const;
    // The blank-tab test: the selected tab's caption is exactly "about:blank".
    bool IsBlankTab() const;

    // The Window menu: its arrangement commands, and the list of windows built each time it opens.
    void ManageWindowMenu(QMenu* menu, QAction* cascade, QAction* tileHorizontally,
                          QAction* tileVertically, QAction* minimizeAll, QAction* arrangeIcons);

signals:
    // The address the address box should show now.
    void AddressChanged(const QString& address);
    void WindowActivated(BrowserWindow* window);
    void BackAvailable(bool enable);
    void ForwardAvailable(bool enable);
    // A document finished loading in some window.
    void DocumentCompleted();
    // The last window closed; the frame opens another, as at least one must exist.
    void LastWindowClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AppendTab(BrowserWindow* window);
    void SubWindowActivated(QMdiSubWindow* subWindow);
    void ShowActivatedWindow(BrowserWindow* window);
    void RemoveClosingWindow(BrowserWindow* window);
    void SetTabCaption(BrowserWindow* window, const QString& title);
    void ShowAskedAddress(BrowserWindow* window, const QString& address);
    void TabPressed(int index, bool doubleClick);
    void RefreshWindowMenu();
    void TileWindows(bool sideBySide);
    void MinimizeAll();
    void ArrangeIcons();

    QWebEngineProfile* profile_;
    QTabBar* tabRow_;
    QMdiArea* area_;
    QString homePage_;
    QPointer<BrowserWindow> lastActivated_;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> arrangeActions_;
    QList<QAction*> windowListActions_;
};
