/*
 * Keeps a row of tabs and an MDI area in step, with each tab holding a pointer to its window.
 * Activation runs one way: a press on a tab or a menu entry asks the area to activate a window,
 * the area reports it to SubWindowActivated, and the window's own Activated signal leads to
 * ShowActivatedWindow, which moves the highlight and tells the frame. Windows report titles,
 * addresses and closing by signals connected in CreateWindow, so a window made elsewhere would
 * have no tab.
 */
#include "app/WindowTabs.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

#include "browser/BrowserView.h"
#include "browser/BrowserWindow.h"
#include "browser/core/PageRules.h"

namespace {

// A long title is cut short so that the other tabs keep their captions, and the Window menu stays
// a menu rather than a band across the screen; the tab's tooltip keeps the whole title.
constexpr int kTabCaptionWidth = 200;
constexpr int kMenuEntryWidth = 400;

// Tab texts treat "&" as a mnemonic; titles are shown as they are.
QString EscapeMnemonics(QString text) {
    // Doubling makes Qt draw one "&": "Q&A" is stored as "Q&&A".
    return text.replace('&', "&&");
}

QString UnescapeMnemonics(QString text) {
    return text.replace("&&", "&");
}

}  // namespace

WindowTabs::WindowTabs(QWebEngineProfile* profile, QWidget* parent)
    : QObject(parent),
      profile_(profile),
      tabRow_(new QTabBar(parent)),
      area_(new QMdiArea(parent)) {
    tabRow_->setObjectName("windowTabs");
    tabRow_->setExpanding(false);
    tabRow_->setElideMode(Qt::ElideRight);
    tabRow_->setUsesScrollButtons(true);
    tabRow_->setDrawBase(false);
    // The filter sees the tab bar's events before the bar does, so a press can be handled here in
    // place of the bar's own reaction.
    tabRow_->installEventFilter(this);

    area_->setObjectName("windowArea");
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(area_, &QMdiArea::subWindowActivated, this, &WindowTabs::SubWindowActivated);
}

bool WindowTabs::eventFilter(QObject* watched, QEvent* event) {
    // The tab bar's wheel would move the highlight to another tab without activating its window,
    // and the commands that read the selected tab would then act on a page not shown.
    if (watched == tabRow_ && event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    if (watched == tabRow_ && (event->type() == QEvent::MouseButtonPress ||
                               event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = tabRow_->tabAt(mouse->position().toPoint());
        // A left press on a tab is consumed, so the bar does not select it by itself; the
        // highlight follows when the window is activated. Other buttons, and presses beside the
        // tabs (tabAt gives -1), go on to the bar.
        if (mouse->button() == Qt::LeftButton && index >= 0) {
            TabPressed(index, event->type() == QEvent::MouseButtonDblClick);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowTabs::TabPressed(int index, bool doubleClick) {
    BrowserWindow* window = TabWindow(index);
    if (!window)
        return;
    // Qt delivers an ordinary press before the double click, so the window has already been asked
    // to activate when it is closed here.
    if (doubleClick) {
        window->close();
        return;
    }
    // Pressing the tab of the window that is already active causes no new activation, so the
    // address is sent here as well; that puts the page's address back in place of anything else
    // the address box shows.
    area_->setActiveSubWindow(window);
    if (BrowserWindow* active = ActiveWindow())
        emit AddressChanged(active->Browser()->Url());
}

BrowserWindow* WindowTabs::CreateWindow() {
    auto* window = new BrowserWindow(profile_, homePage_);
    // Windows that a page asks for come through this same method, and so get the same connections
    // and a tab.
    window->SetWindowFactory([this] { return CreateWindow(); });
    connect(window, &BrowserWindow::Created, this, &WindowTabs::AppendTab);
    connect(window, &BrowserWindow::Activated, this, &WindowTabs::ShowActivatedWindow);
    connect(window, &BrowserWindow::Closing, this, &WindowTabs::RemoveClosingWindow);
    connect(window, &BrowserWindow::TitleChanged, this, &WindowTabs::SetTabCaption);
    connect(window, &BrowserWindow::NavigationCompleted, this,
            [this](BrowserWindow* source) { emit AddressChanged(source->Browser()->Url()); });
    connect(window, &BrowserWindow::AskingAbout, this, &WindowTabs::ShowAskedAddress);
    connect(window, &BrowserWindow::BackStateChanged, this, &WindowTabs::BackAvailable);
    connect(window, &BrowserWindow::ForwardStateChanged, this, &WindowTabs::ForwardAvailable);
    connect(window, &BrowserWindow::DocumentCompleted, this, &WindowTabs::DocumentCompleted);
    // The area becomes the window's parent and owns it from here on. The connections above must
    // stand before AnnounceCreated, and the tab must exist before the window is activated, since
    // ShowActivatedWindow looks up its index.
    area_->addSubWindow(window);
    window->AnnounceCreated();
    window->showMaximized();
    area_->setActiveSubWindow(window);
    // An area that is not shown yet activates nothing; the first window still counts as active.
    if (lastActivated_ != window)
        SubWindowActivated(window);
    return window;
}

BrowserWindow* WindowTabs::OpenInNewWindow(const QString& address) {
    BrowserWindow* window = CreateWindow();
    window->Browser()->Navigate(address);
    return window;
}

void WindowTabs::AppendTab(BrowserWindow* window) {
    const int index = tabRow_->addTab(QString());
    // Stored as a QObject pointer because TabWindow and TabIndexOf read that same type back. The
    // caption stays empty until a title or an asked address arrives, which is what
    // ShowAskedAddress tests for.
    tabRow_->setTabData(index, QVariant::fromValue(static_cast<QObject*>(window)));
}

void WindowTabs::SubWindowActivated(QMdiSubWindow* subWindow) {
    // The area reports a null window while the frame itself is inactive, and the same window
    // again when the frame comes back: only a change of browser window is an activation.
    auto* window = qobject_cast<BrowserWindow*>(subWindow);
    if (!window || window == lastActivated_)
        return;
    // A QPointer, which turns null when the window is destroyed, so a later window that happens to
    // get the same memory address still counts as a change.
    lastActivated_ = window;
    window->AnnounceActivated();
}

void WindowTabs::ShowActivatedWindow(BrowserWindow* window) {
    emit AddressChanged(window->Browser()->Url());
    tabRow_->setCurrentIndex(TabIndexOf(window));
    emit BackAvailable(window->BackAvailable());
    emit ForwardAvailable(window->ForwardAvailable());
    emit WindowActivated(window);
}

void WindowTabs::RemoveClosingWindow(BrowserWindow* window) {
    tabRow_->removeTab(TabIndexOf(window));
    if (Windows().size() == 1) {
        emit BackAvailable(false);
        emit ForwardAvailable(false);
    }
    // Counted after the tab is removed, so 0 means that none is left. The signal goes out last: if
    // a slot opens a new window at once, the back and forward states that window reports come
    // after the false ones sent above.
    if (tabRow_->count() == 0)
        emit LastWindowClosed();
}

void WindowTabs::SetTabCaption(BrowserWindow* window, const QString& title) {
    const int index = TabIndexOf(window);
    // A window without a tab has no caption to set.
    if (index < 0)
        return;
    // Shortened by width in pixels, and before escaping: a cut made afterwards could split a "&&",
    // and the doubled character would count towards the width.
    const QString caption =
        tabRow_->fontMetrics().elidedText(title, Qt::ElideRight, kTabCaptionWidth);
    tabRow_->setTabText(index, EscapeMnemonics(caption));
    tabRow_->setTabToolTip(index, title);
}

// A login or certificate box comes before the page has an address or a title of its own; the
// address box and a tab still without a caption say which page the box is about. The page's
// first title replaces the caption.
void WindowTabs::ShowAskedAddress(BrowserWindow* window, const QString& address) {
    // A window in the background may ask too, but the address box belongs to the active one.
    if (window == ActiveWindow())
        emit AddressChanged(address);
    // For a window without a tab the index is -1, whose caption reads as empty; SetTabCaption then
    // returns without doing anything.
    if (TabCaption(TabIndexOf(window)).isEmpty())
        SetTabCaption(window, address);
}

QList<BrowserWindow*> WindowTabs::Windows() const {
    QList<BrowserWindow*> windows;
    // Listed in order of creation, the area's default, so the numbers in the Window menu do not
    // change as windows are activated.
    for (QMdiSubWindow* subWindow : area_->subWindowList()) {
        if (auto* window = qobject_cast<BrowserWindow*>(subWindow))
            windows.append(window);
    }
    return windows;
}

BrowserWindow* WindowTabs::ActiveWindow() const {
    // The current window, unlike the area's active one, is still reported while the application is
    // inactive.
    return qobject_cast<BrowserWindow*>(area_->currentSubWindow());
}

BrowserWindow* WindowTabs::TabWindow(int index) const {
    if (index < 0 || index >= tabRow_->count())
        return nullptr;
    return qobject_cast<BrowserWindow*>(tabRow_->tabData(index).value<QObject*>());
}

// Compares pointers only and gives -1 for a window that has no tab. The index holds only until a
// tab is added or removed, so look it up again for each use.
int WindowTabs::TabIndexOf(const BrowserWindow* window) const {
    for (int i = 0; i < tabRow_->count(); ++i) {
        if (tabRow_->tabData(i).value<QObject*>() == window)
            return i;
    }
    return -1;
}

QString WindowTabs::TabCaption(int index) const {
    // A long title comes back in its shortened form, ending in an ellipsis; ActiveTitle asks the
    // page itself.
    return UnescapeMnemonics(tabRow_->tabText(index));
}

QString WindowTabs::ActiveTitle() const {
    const BrowserWindow* window = ActiveWindow();
    return window ? window->Browser()->Title() : QString();
}

QString WindowTabs::ActiveUrl() const {
    const BrowserWindow* window = ActiveWindow();
    return window ? window->Browser()->Url() : QString();
}

bool WindowTabs::IsBlankTab() const {
    // Reads the highlighted tab rather than the active window, so it relies on the two agreeing.
    const int index = tabRow_->currentIndex();
    return index >= 0 && orbisk::browser::IsBlankTabCaption(TabCaption(index).toStdString());
}

void WindowTabs::ManageWindowMenu(QMenu* menu, QAction* cascade, QAction* tileHorizontally,
                                  QAction* tileVertically, QAction* minimizeAll,
                                  QAction* arrangeIcons) {
    // RefreshWindowMenu works from these two fields. Call this once: a second call would connect
    // the commands again and run each of them twice.
    windowMenu_ = menu;
    arrangeActions_ = {cascade, tileHorizontally, tileVertically, minimizeAll, arrangeIcons};
    connect(menu, &QMenu::aboutToShow, this, &WindowTabs::RefreshWindowMenu);
    connect(cascade, &QAction::triggered, area_, &QMdiArea::cascadeSubWindows);
    connect(tileHorizontally, &QAction::triggered, this, [this] { TileWindows(false); });
    connect(tileVertically, &QAction::triggered, this, [this] { TileWindows(true); });
    connect(minimizeAll, &QAction::triggered, this, &WindowTabs::MinimizeAll);
    connect(arrangeIcons, &QAction::triggered, this, &WindowTabs::ArrangeIcons);
}

void WindowTabs::RefreshWindowMenu() {
    const QList<BrowserWindow*> windows = Windows();
    for (QAction* action : arrangeActions_)
        action->setEnabled(!windows.isEmpty());
    // Deleting an action also takes it out of the menu, so just the entries added at the last
    // opening go, the separator included. The list is cleared at once because its pointers are now
    // dangling.
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    if (windows.isEmpty())
        return;
    windowListActions_.append(windowMenu_->addSeparator());
    const BrowserWindow* current = ActiveWindow();
    for (int i = 0; i < windows.size(); ++i) {
        BrowserWindow* window = windows[i];
        const QString title = windowMenu_->fontMetrics().elidedText(
            window->windowTitle(), Qt::ElideRight, kMenuEntryWidth);
        // The first window, titled "Q&A", gives "&1 Q&&A": it shows as "1 Q&A" and answers to the
        // key 1. The number is filled in first, so a "%1" within a title is left as it is.
        QAction* entry =
            windowMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(EscapeMnemonics(title)));
        entry->setCheckable(true);
        entry->setChecked(window == current);
        connect(entry, &QAction::triggered, this,
                [this, window] { area_->setActiveSubWindow(window); });
        windowListActions_.append(entry);
    }
}

void WindowTabs::TileWindows(bool sideBySide) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area_->subWindowList()) {
        // Minimized windows stay as they are and take no share of the space.
        if (!window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect area = area_->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        // Windows start out maximized, and must leave that state before they can take a tile's
        // geometry.
        windows[i]->showNormal();
        if (sideBySide) {
            // Whole-pixel division: three windows in a width of 1000 get 333 each, at 0, 333 and
            // 666, and the last pixel stays empty.
            const int width = area.width() / count;
            windows[i]->setGeometry(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / count;
            windows[i]->setGeometry(0, i * height, area.width(), height);
        }
    }
}

void WindowTabs::MinimizeAll() {
    for (QMdiSubWindow* window : area_->subWindowList())
        window->showMinimized();
}

void WindowTabs::ArrangeIcons() {
    const int bottom = area_->viewport()->height();
    int left = 0;
    for (QMdiSubWindow* window : area_->subWindowList()) {
        if (!window->isMinimized())
            continue;
        // Sets the minimized windows side by side along the bottom edge: with widths of 150 they
        // stand at 0, 150 and 300.
        window->move(left, bottom - window->height());
        left += window->width();
    }
}
