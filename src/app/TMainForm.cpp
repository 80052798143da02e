/*
 * Runs the main frame of a tabbed web browser: each page lives in its own window of an MDI area,
 * and a tab strip, an address box and a toolbar follow whichever window is active. New windows
 * come from CreateBrowserWindow, whose signal connections keep the tabs, the box and the buttons
 * in step. A tab knows its window by a pointer in its tab data, so lookups go through that pointer
 * and not through positions. Capture, printing, format and proxy choices are read from the widgets
 * of the settings dialog at the moment of use, and code that touches the dialog allows for its
 * being absent.
 */
#include "TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include "CaptureCommand.h"
#include "FavoriteLinks.h"
#include "FramePlacement.h"
#include "ImagePrinter.h"
#include "PageRules.h"
#include "ProxySelection.h"
#include "TEmbeddedWB.h"
#include "TFavoritesTree.h"
#include "TForm2.h"
#include "TIEWindow.h"
#include "ToolbarLayout.h"
#include "WebPagePrinter.h"
#include "WholePageCapture.h"

using orbisk::app::FrameState;

namespace {

// Side of the square tool buttons in pixels; the toolbar is made 2 pixels taller, 27 in all.
constexpr int kButtonSize = 25;
// The geometry set at construction. When there is no INI file, FormCreate keeps the size but
// centres the frame instead of using this position.
constexpr int kDesignLeft = 198;
constexpr int kDesignTop = 130;
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;

// The frame's placement as the INI rules see it: position of the window, size of its client area,
// so that a saved placement comes back exactly.
class WidgetFrame : public orbisk::app::FrameWindow {
public:
    // Holds a reference and no copy, so the widget must outlive the adapter; IniLoad and IniSave
    // create one on the stack for a single call.
    explicit WidgetFrame(QWidget& widget) : widget_(widget) {}

    int Left() const override { return widget_.x(); }
    int Top() const override { return widget_.y(); }
    int Width() const override { return widget_.width(); }
    int Height() const override { return widget_.height(); }
    // Each setter changes one value and reads its partner back from the widget, so left, top,
    // width and height can be set in any order without undoing each other.
    void SetLeft(int left) override { widget_.move(left, widget_.y()); }
    void SetTop(int top) override { widget_.move(widget_.x(), top); }
    void SetWidth(int width) override { widget_.resize(width, widget_.height()); }
    void SetHeight(int height) override { widget_.resize(widget_.width(), height); }

    FrameState State() const override {
        // Qt can hold the minimized and maximized flags at the same time. Testing minimized first
        // means such a window is reported as Minimized.
        if (widget_.isMinimized())
            return FrameState::Minimized;
        if (widget_.isMaximized())
            return FrameState::Maximized;
        return FrameState::Normal;
    }
    void SetState(FrameState state) override {
        // Both size flags are cleared and all other window states kept, so the new state replaces
        // the old one instead of being added to it; Normal is then just what remains.
        const Qt::WindowStates keep =
            widget_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        switch (state) {
            case FrameState::Maximized:
                widget_.setWindowState(keep | Qt::WindowMaximized);
                break;
            case FrameState::Minimized:
                widget_.setWindowState(keep | Qt::WindowMinimized);
                break;
            case FrameState::Normal:
                widget_.setWindowState(keep);
                break;
        }
    }

private:
    QWidget& widget_;
};

// The menu owns the action it returns. Commands that need a loaded page are added with enabled
// false and wait for EnablePageCommands.
QAction* AddCommand(QMenu* menu, const QString& caption, bool enabled = true) {
    QAction* action = menu->addAction(caption);
    action->setEnabled(enabled);
    return action;
}

// Tab texts treat "&" as a mnemonic; titles are shown as they are.
QString EscapeMnemonics(QString text) {
    // Works on its own copy of the text: "R&D" becomes "R&&D", which a tab or a menu draws as
    // "R&D".
    return text.replace('&', "&&");
}

// Undoes EscapeMnemonics exactly, since there each "&" was doubled: "a&&b" was stored as "a&&&&b"
// and comes back as "a&&b". Text that was never escaped would lose characters here.
QString UnescapeMnemonics(QString text) {
    return text.replace("&&", "&");
}

}  // namespace

// The order of the Create calls matters: CreateClientArea connects window commands made by
// CreateMenus, and CreatePopupMenu attaches itself to the toolbar and to the tab strip, so both
// must exist by then.
TMainForm::TMainForm(orbisk::settings::TIniQZ iniStore, QWidget* parent)
    : QMainWindow(parent),
      iniQZ1_(std::move(iniStore)),
      imageList1_(style()),
      profile_(new QWebEngineProfile("Orbisk", this)),
      proxySelection_(new ProxySelection(profile_, this)) {
    setWindowTitle("Orbisk");
    // Browser windows show the application's icon in their system menu.
    QApplication::setWindowIcon(ImageList::ApplicationIcon(style()));
    setWindowIcon(QApplication::windowIcon());
    setGeometry(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight);
    CreateMenus();
    CreateToolBar();
    CreateClientArea();
    CreatePopupMenu();
    // The command is given a callback and not a copy of the settings, so each call returns what
    // the settings dialog holds at that moment.
    captureCommand_ = std::make_unique<orbisk::capture::CaptureCommand>(
        this, [this] { return CaptureSettingsNow(); });
    connect(captureCommand_.get(), &orbisk::capture::CaptureCommand::StatusText, this,
            &TMainForm::ShowStatusText);
    imagePrinter_ = std::make_unique<orbisk::print::ImagePrinter>();
    webPrinter_ = std::make_unique<orbisk::print::WebPagePrinter>();
    // Comes last because it restores the saved placement, which resizes a frame whose widgets must
    // already be in place.
    FormCreate();
}

// The profile is a child of the frame and was created before the MDI area. Left to the base class,
// which deletes children in order of creation, it would be destroyed while pages still used it.
TMainForm::~TMainForm() {
    // Pages must go before the profile they use, closed windows awaiting deletion included; the
    // windows go without their close handling.
    qDeleteAll(findChildren<TIEWindow*>());
}

// The commands that arrange windows get no connections here because the MDI area does not exist
// yet; CreateClientArea adds them.
void TMainForm::CreateMenus() {
    menuBar()->setObjectName("MainMenu1");
    File1 = menuBar()->addMenu("ファイル(&F)");
    O1 = AddCommand(File1, "開く(&O)...");
    C1 = AddCommand(File1, "画面キャプチャ(&C)", false);
    File1->addSeparator();
    Print1 = AddCommand(File1, "印刷(画像方式)(&P)", false);
    Print2 = AddCommand(File1, "印刷(Web方式)(&W)", false);
    File1->addSeparator();
    FileCloseItem = AddCommand(File1, "閉じる(&C)");
    FileExitItem = AddCommand(File1, "終了(&X)");
    connect(C1, &QAction::triggered, this, &TMainForm::C1Click);
    connect(Print1, &QAction::triggered, this, &TMainForm::Print1Click);
    connect(Print2, &QAction::triggered, this, &TMainForm::Print2Click);
    connect(FileCloseItem, &QAction::triggered, this, &TMainForm::FileCloseItemClick);
    connect(FileExitItem, &QAction::triggered, this, &TMainForm::FileExit1Execute);

    // An action placed directly on the menu bar, not a menu: a click shows or hides the favorites
    // panel at once.
    F1 = menuBar()->addAction("お気に入り(&F)");

    S1 = menuBar()->addMenu("設定(&S)");
    N800px1 = AddCommand(S1, "横幅を800pxにする(&A)");
    N1024pxA1 = AddCommand(S1, "横幅を1024pxにする(&B)");
    S2 = AddCommand(S1, "設定画面(&S)");
    connect(O1, &QAction::triggered, this, &TMainForm::O1Click);
    connect(F1, &QAction::triggered, this, &TMainForm::T_FavoritesClick);
    connect(S2, &QAction::triggered, this, &TMainForm::S2Click);
    connect(N800px1, &QAction::triggered, this, &TMainForm::N800px1Click);
    connect(N1024pxA1, &QAction::triggered, this, &TMainForm::N1024pxA1Click);

    Window1 = menuBar()->addMenu("ウィンドウ(&W)");
    WindowCascade1 = AddCommand(Window1, "重ねて表示(&C)");
    WindowTileHorizontal1 = AddCommand(Window1, "水平に並べて表示(&H)");
    WindowTileVertical1 = AddCommand(Window1, "垂直に並べて表示(&V)");
    WindowMinimizeAll1 = AddCommand(Window1, "すべてを最小化(&M)");
    WindowArrangeAll1 = AddCommand(Window1, "アイコンの整列(&A)");
    // The list of open windows is rebuilt each time the menu opens, so opening, closing or
    // renaming a window needs no update of the menu.
    connect(Window1, &QMenu::aboutToShow, this, &TMainForm::RefreshWindowMenu);

    Help1 = menuBar()->addMenu("ヘルプ(&H)");
    HelpAboutItem = AddCommand(Help1, "バージョン情報(&A)...");
    connect(HelpAboutItem, &QAction::triggered, this, &TMainForm::HelpAbout1Execute);
}

void TMainForm::CreateToolBar() {
    ToolBar1 = new QToolBar("ToolBar1", this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setFixedHeight(kButtonSize + 2);
    // Buttons sit edge to edge, so the address box formula leaves room for every button.
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // The toolbar creates the button widget while adding the action, so widgetForAction has
    // something to return only after addAction. The fixed size keeps the buttons square whatever
    // the style prefers.
    auto button = [this](ImageList::Index picture, const QString& hint, bool enabled) {
        QAction* action = ToolBar1->addAction(imageList1_.Icon(picture), hint);
        action->setToolTip(hint);
        action->setEnabled(enabled);
        ToolBar1->widgetForAction(action)->setFixedSize(kButtonSize, kButtonSize);
        return action;
    };
    // Back and Forward start disabled, as there is no window with a history yet;
    // BrowserWindowActivated and the state signals of the windows set them later.
    T_Back = button(ImageList::Back, "戻る", false);
    T_Forward = button(ImageList::Forward, "進む", false);
    T_Home = button(ImageList::Home, "ホーム", true);
    T_Refresh = button(ImageList::Refresh, "更新", true);
    T_Stop = button(ImageList::Stop, "更新停止", true);
    ToolBar1->addSeparator();
    T_Favorites = button(ImageList::Favorites, "お気に入り", true);
    ToolBar1->addSeparator();
    Edit1 = new QLineEdit(ToolBar1);
    Edit1->setObjectName("Edit1");
    // A starting width only; ToolBar1Resize replaces it when the toolbar is resized.
    Edit1->setFixedWidth(121);
    ToolBar1->addWidget(Edit1);
    T_Move = button(ImageList::Move, "移動", true);
    T_Capture = button(ImageList::Capture, "画面キャプチャ", false);
    T_Print = button(ImageList::PrintImage, "印刷（画像方式）", false);
    T_Print_W = button(ImageList::PrintWeb, "印刷（Web方式）", false);

    connect(T_Back, &QAction::triggered, this, &TMainForm::T_BackClick);
    connect(T_Forward, &QAction::triggered, this, &TMainForm::T_ForwardClick);
    connect(T_Home, &QAction::triggered, this, &TMainForm::T_HomeClick);
    connect(T_Refresh, &QAction::triggered, this, &TMainForm::T_RefreshClick);
    connect(T_Stop, &QAction::triggered, this, &TMainForm::T_StopClick);
    connect(T_Move, &QAction::triggered, this, &TMainForm::T_MoveClick);
    connect(T_Favorites, &QAction::triggered, this, &TMainForm::T_FavoritesClick);
    connect(T_Capture, &QAction::triggered, this, &TMainForm::T_CaptureClick);
    connect(T_Print, &QAction::triggered, this, &TMainForm::T_printClick);
    connect(T_Print_W, &QAction::triggered, this, &TMainForm::T_Print_WClick);
    // Return in the address box takes the same path as the Move button.
    connect(Edit1, &QLineEdit::returnPressed, this, &TMainForm::T_MoveClick);
    Edit1->installEventFilter(this);
    // Installed after all the buttons exist, because a resize event leads to ToolBar1Resize, which
    // measures their widgets.
    ToolBar1->installEventFilter(this);
}

// Stacks a tab strip of 24 pixels above a splitter, with the favorites panel on the left and the
// MDI area on the right. The splitter is the part that takes up the remaining height.
void TMainForm::CreateClientArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel1 = new QWidget(central);
    panel1->setObjectName("Panel1");
    panel1->setFixedHeight(24);
    auto* panel1Layout = new QHBoxLayout(panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    TabControl1 = new QTabBar(panel1);
    TabControl1->setObjectName("TabControl1");
    TabControl1->setExpanding(false);
    TabControl1->setElideMode(Qt::ElideRight);
    TabControl1->setUsesScrollButtons(true);
    TabControl1->setDrawBase(false);
    // Left clicks on a tab are taken over by eventFilter. The strip's own change of current tab is
    // not connected to anything, so a tab becomes current by way of its window being activated.
    TabControl1->installEventFilter(this);
    panel1Layout->addWidget(TabControl1);
    layout->addWidget(panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName("Panel2");
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    auto* toolBar3 = new QToolBar("ToolBar3", Panel2);
    toolBar3->setObjectName("ToolBar3");
    toolBar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButton3 = toolBar3->addAction(imageList1_.Icon(ImageList::Close), "閉じる");
    FavoritesTree1 = new TFavoritesTree(Panel2);
    FavoritesTree1->setObjectName("FavoritesTree1");
    connect(ToolButton3, &QAction::triggered, this, &TMainForm::ToolButton3Click);
    connect(FavoritesTree1, &TFavoritesTree::Navigate, this, &TMainForm::FavoritesTree1Navigate);
    connect(FavoritesTree1, &TFavoritesTree::NodeAdded, this, &TMainForm::FavoritesTree1NodeAdded);
    panel2Layout->addWidget(toolBar3);
    panel2Layout->addWidget(FavoritesTree1);
    // Hidden until T_FavoritesClick, which also fills the tree, so no folder is read during
    // start-up.
    Panel2->hide();

    ClientArea = new QMdiArea(Splitter1);
    ClientArea->setObjectName("ClientArea");
    ClientArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ClientArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Index 1 is the MDI area: it takes the extra width when the frame grows, while the favorites
    // panel keeps its own.
    Splitter1->setStretchFactor(1, 1);
    connect(ClientArea, &QMdiArea::subWindowActivated, this, &TMainForm::SubWindowActivated);
    layout->addWidget(Splitter1, 1);

    setCentralWidget(central);

    connect(WindowCascade1, &QAction::triggered, ClientArea, &QMdiArea::cascadeSubWindows);
    connect(WindowTileHorizontal1, &QAction::triggered, this, [this] { TileWindows(false); });
    connect(WindowTileVertical1, &QAction::triggered, this, [this] { TileWindows(true); });
    connect(WindowMinimizeAll1, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* window : ClientArea->subWindowList())
            window->showMinimized();
    });
    connect(WindowArrangeAll1, &QAction::triggered, this, &TMainForm::ArrangeIcons);
}

// Must test for the INI file before anything is saved to it. IniLoad runs in either case and may
// change the centred geometry.
void TMainForm::FormCreate() {
    if (!QFileInfo::exists(QString::fromStdString(iniQZ1_.Path()))) {
        QRect centred(0, 0, kDesignWidth, kDesignHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // With an available area of 1920 by 1080 at the origin, the 800 by 600 client area
            // lands at 560, 240. Without a screen the rectangle stays at 0, 0.
            centred.moveCenter(screen->availableGeometry().center());
        }
        setGeometry(centred);
    }
    IniLoad();
    // Falls back to the blank page when the key is missing. The value is handed to each browser
    // window as it is created.
    homePage_ = QString::fromStdString(
        iniQZ1_.ReadString("Browser", "HomePage", TEmbeddedWB::BlankPage().toStdString()));
}

void TMainForm::IniLoad() {
    WidgetFrame frame(*this);
    orbisk::app::LoadFramePlacement(iniQZ1_, frame);
}

void TMainForm::IniSave() {
    WidgetFrame frame(*this);
    orbisk::app::SaveFramePlacement(iniQZ1_, frame);
}

// The placement is saved before the close is accepted. If the INI file can't be written, the error
// is shown and the close is refused, so the frame stays open.
void TMainForm::closeEvent(QCloseEvent* event) {
    try {
        IniSave();
        event->accept();
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(this, "Orbisk", QString::fromStdString(error.what()));
        event->ignore();
    }
}

void TMainForm::changeEvent(QEvent* event) {
    // Qt sends this event both when the window gains and when it loses activation; isActiveWindow
    // lets through just the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TMainForm::FormActivate() {
    setWindowIcon(QApplication::windowIcon());
    ApplyProxyChoice();
}

// Runs when the frame or a browser window is activated and after the settings dialog closes, so a
// changed choice takes effect without a restart. Without a dialog the proxy is left as it is.
void TMainForm::ApplyProxyChoice() {
    if (!form2_)
        return;
    proxySelection_->Apply(form2_->CheckBox1->isChecked(), form2_->Edit2->text());
}

// Returning true keeps an event from its widget. A double click in the address box therefore
// selects the whole address instead of one word, and a left click on a tab is handled here alone.
// Resizes, other buttons and clicks beside the tabs go on to their widgets as usual.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ToolBar1 && event->type() == QEvent::Resize) {
        ToolBar1Resize();
    } else if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
        Edit1->selectAll();
        return true;
    } else if (watched == TabControl1 && (event->type() == QEvent::MouseButtonPress ||
                                          event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            TabControl1->tabAt(mouse->position().toPoint()) >= 0) {
            TabControl1MouseDown(mouse);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Takes the widths from the button widgets as they are now, and must run again whenever the
// toolbar's width changes, since the box has a fixed width that no layout would stretch.
void TMainForm::ToolBar1Resize() {
    auto width = [this](QAction* action) { return ToolBar1->widgetForAction(action)->width(); };
    Edit1->setFixedWidth(orbisk::app::AddressBoxWidth(
        ToolBar1->width(), {width(T_Back), width(T_Forward), width(T_Home), width(T_Stop),
                            width(T_Move), width(T_Capture), width(T_Print)}));
}

void TMainForm::TabControl1MouseDown(QMouseEvent* event) {
    TIEWindow* window = TabWindow(TabControl1->tabAt(event->position().toPoint()));
    if (!window)
        return;
    // The first press of a double click arrives as an ordinary press and has already activated the
    // window; the second one closes it.
    if (event->type() == QEvent::MouseButtonDblClick) {
        window->close();
        return;
    }
    ClientArea->setActiveSubWindow(window);
    // Clicking the tab of the window that is already active causes no new activation, so the box
    // is refilled here. Text that was typed but not opened is replaced by the page's address.
    if (TIEWindow* active = ActiveBrowserWindow())
        Edit1->setText(active->Web()->LocationURL());
}

// Every browser window of the frame is made here. The signals are connected before the window
// joins the area and before its FormCreate runs, so whatever those steps emit reaches the frame,
// above all the signal that adds the tab which later activation looks up.
TIEWindow* TMainForm::CreateBrowserWindow() {
    auto* window = new TIEWindow(profile_, homePage_);
    // Windows requested through the factory come from this same method, so they get the same
    // profile, connections and tab as those the frame opens.
    window->SetWindowFactory([this] { return CreateBrowserWindow(); });
    connect(window, &TIEWindow::Created, this, &TMainForm::AppendTab);
    connect(window, &TIEWindow::Activated, this, &TMainForm::BrowserWindowActivated);
    connect(window, &TIEWindow::Closing, this, &TMainForm::BrowserWindowClosing);
    connect(window, &TIEWindow::TitleChanged, this, &TMainForm::SetTabCaption);
    connect(window, &TIEWindow::NavigationCompleted, this,
            [this](TIEWindow* source) { Edit1->setText(source->Web()->LocationURL()); });
    connect(window, &TIEWindow::BackStateChanged, T_Back, &QAction::setEnabled);
    connect(window, &TIEWindow::ForwardStateChanged, T_Forward, &QAction::setEnabled);
    connect(window, &TIEWindow::DocumentCompleted, this, &TMainForm::EnablePageCommands);
    // The area takes ownership of the window by becoming its parent.
    ClientArea->addSubWindow(window);
    window->FormCreate();
    window->showMaximized();
    ClientArea->setActiveSubWindow(window);
    // An area that is not shown yet activates nothing; the first window still counts as active.
    if (lastActivated_ != window)
        SubWindowActivated(window);
    return window;
}

// The tab starts without text; SetTabCaption fills it in when the window reports a title.
void TMainForm::AppendTab(TIEWindow* window) {
    const int index = TabControl1->addTab(QString());
    // The pointer is stored as a QObject*, the type in which TabWindow and TabIndexOf read it
    // back. An index would not do as a link, because removing a tab shifts those after it.
    TabControl1->setTabData(index, QVariant::fromValue(static_cast<QObject*>(window)));
}

void TMainForm::SubWindowActivated(QMdiSubWindow* subWindow) {
    // The area reports a null window while the frame itself is inactive, and the same window
    // again when the frame comes back: only a change of browser window is an activation.
    auto* window = qobject_cast<TIEWindow*>(subWindow);
    if (!window || window == lastActivated_)
        return;
    // Set before FormActivate, so a repeated report of the same window during that call ends at
    // the test above.
    lastActivated_ = window;
    window->FormActivate();
}

// Brings everything that shows one window's state over to the new one. Setting the current index
// is what selects the tab after a click, as eventFilter kept the click from the tab strip.
void TMainForm::BrowserWindowActivated(TIEWindow* window) {
    const int index = TabIndexOf(window);
    Edit1->setText(window->Web()->LocationURL());
    TabControl1->setCurrentIndex(index);
    T_Back->setEnabled(window->BackAvailable());
    T_Forward->setEnabled(window->ForwardAvailable());
    ApplyProxyChoice();
}

// The tab goes first, so the tab count below no longer includes the closing window, while the area
// can still list it. That is why the last window shows as 1 in one test and as 0 tabs in the
// other.
void TMainForm::BrowserWindowClosing(TIEWindow* window) {
    TabControl1->removeTab(TabIndexOf(window));
    if (BrowserWindows().size() == 1) {
        T_Back->setEnabled(false);
        T_Forward->setEnabled(false);
    }
    if (TabControl1->count() == 0) {
        // When the last tab goes, the blank page's address is put in the box and opened as if
        // typed, which creates a new window with a tab of its own.
        Edit1->setText(TEmbeddedWB::BlankPage());
        T_MoveClick();
    }
}

// A title can be reported for a window that has no tab, and is then ignored. The tab text is
// escaped and the tooltip is not, because only the tab reads "&" as a mnemonic.
void TMainForm::SetTabCaption(TIEWindow* window, const QString& title) {
    const int index = TabIndexOf(window);
    if (index < 0)
        return;
    TabControl1->setTabText(index, EscapeMnemonics(title));
    TabControl1->setTabToolTip(index, title);
}

// Called when a document completes in any browser window. This form does not switch the commands
// off again, so their handlers test for an active window themselves.
void TMainForm::EnablePageCommands() {
    for (QAction* command : {T_Capture, C1, Print1, T_Print, Print2, T_Print_W}) {
        command->setEnabled(true);
    }
}

// The area lists its windows in order of creation by default, so the entries of the window menu
// keep their order whichever window is active.
QList<TIEWindow*> TMainForm::BrowserWindows() const {
    QList<TIEWindow*> windows;
    for (QMdiSubWindow* subWindow : ClientArea->subWindowList()) {
        if (auto* window = qobject_cast<TIEWindow*>(subWindow))
            windows.append(window);
    }
    return windows;
}

// Uses currentSubWindow and not activeSubWindow, which returns null while the frame is inactive,
// for example when a dialog has the focus. The result is null when no browser window is current.
TIEWindow* TMainForm::ActiveBrowserWindow() const {
    return qobject_cast<TIEWindow*>(ClientArea->currentSubWindow());
}

// The range test also covers the -1 that tabAt returns for a point beside the tabs.
TIEWindow* TMainForm::TabWindow(int index) const {
    if (index < 0 || index >= TabControl1->count())
        return nullptr;
    return qobject_cast<TIEWindow*>(TabControl1->tabData(index).value<QObject*>());
}

// Returns -1 when the window has no tab; removeTab ignores that value and SetTabCaption tests for
// it.
int TMainForm::TabIndexOf(const TIEWindow* window) const {
    for (int i = 0; i < TabControl1->count(); ++i) {
        if (TabControl1->tabData(i).value<QObject*>() == window)
            return i;
    }
    return -1;
}

// Gives back the title as the window reported it, so comparisons never see doubled "&" characters.
QString TMainForm::TabCaption(int index) const {
    return UnescapeMnemonics(TabControl1->tabText(index));
}

QString TMainForm::ActiveLocationName() const {
    const TIEWindow* window = ActiveBrowserWindow();
    return window ? window->Web()->LocationName() : QString();
}

QString TMainForm::ActiveLocationURL() const {
    const TIEWindow* window = ActiveBrowserWindow();
    return window ? window->Web()->LocationURL() : QString();
}

// Judges by the caption of the current tab, not by the address of the page. Without any tab the
// answer is false.
bool TMainForm::IsBlankTab() const {
    const int index = TabControl1->currentIndex();
    return index >= 0 && orbisk::browser::IsBlankTabCaption(TabCaption(index).toStdString());
}

// The new window is already active when the navigation starts, so the frame shows its progress
// from the beginning.
TIEWindow* TMainForm::OpenInNewWindow(const QString& address) {
    TIEWindow* window = CreateBrowserWindow();
    window->Web()->Navigate(address);
    return window;
}

void TMainForm::T_MoveClick() {
    // The UTF-8 text is kept in a named variable, so a result that points into it stays valid
    // until it has been copied to the box.
    const std::string text = Edit1->text().toStdString();
    const auto address = orbisk::browser::AddressToOpen(text);
    // The box shows the address that is really opened, which can differ from what was typed. The
    // page opens in a new window and leaves the active one untouched.
    Edit1->setText(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())));
    OpenInNewWindow(Edit1->text());
}

void TMainForm::T_HomeClick() {
    CreateBrowserWindow()->Web()->GoHome();
}

void TMainForm::T_BackClick() {
    if (TIEWindow* window = ActiveBrowserWindow())
        window->Web()->GoBack();
}

void TMainForm::T_ForwardClick() {
    if (TIEWindow* window = ActiveBrowserWindow())
        window->Web()->GoForward();
}

void TMainForm::T_RefreshClick() {
    TIEWindow* window = ActiveBrowserWindow();
    // Without a document there is nothing to reload, and the click has no effect.
    if (window && window->Web()->Document())
        window->Web()->Refresh();
}

void TMainForm::T_StopClick() {
    TIEWindow* window = ActiveBrowserWindow();
    if (window && window->Web()->Busy())
        window->Web()->Stop();
}

// Goes by way of the address box, so an address from a caller is treated just like a typed one.
void TMainForm::MoveTo(const QString& address) {
    Edit1->setText(address);
    T_MoveClick();
}

void TMainForm::Home() {
    T_HomeClick();
}

void TMainForm::FileCloseItemClick() {
    if (TIEWindow* window = ActiveBrowserWindow())
        window->close();
}

void TMainForm::FileExit1Execute() {
    // Goes through closeEvent, so the placement is saved first and a failed save keeps the frame
    // open.
    close();
}

void TMainForm::HelpAbout1Execute() {
    QMessageBox::about(this, "Orbisk Ver1.04",
                       "<b>Orbisk Ver1.04</b><br>ページ全体を1枚の画像にするWebブラウザ");
}

// Takes the width including the window borders, while resize expects the client width. With a
// frame of 816 and a client area of 800 the borders take 16, so a request for 800 sets the client
// width to 784. The height does not change.
void TMainForm::SetWidthTo(int outerWidth) {
    const int decoration = frameGeometry().width() - width();
    resize(outerWidth - decoration, height());
}

void TMainForm::N800px1Click() {
    SetWidthTo(800);
}

void TMainForm::N1024pxA1Click() {
    SetWidthTo(1024);
}

void TMainForm::RefreshWindowMenu() {
    const QList<TIEWindow*> windows = BrowserWindows();
    for (QAction* action : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1,
                            WindowMinimizeAll1, WindowArrangeAll1}) {
        action->setEnabled(!windows.isEmpty());
    }
    // Deleting an action also removes it from the menu. The list must be cleared with it, or the
    // next opening would delete the same pointers again.
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    if (windows.isEmpty())
        return;
    windowListActions_.append(Window1->addSeparator());
    const TIEWindow* current = ActiveBrowserWindow();
    for (int i = 0; i < windows.size(); ++i) {
        TIEWindow* window = windows[i];
        // The title is inserted last, so a "%1" inside it is not taken for a placeholder. The "&"
        // before the number makes its first digit the access key.
        QAction* entry = Window1->addAction(
            QString("&%1 %2").arg(i + 1).arg(EscapeMnemonics(window->windowTitle())));
        entry->setCheckable(true);
        entry->setChecked(window == current);
        connect(entry, &QAction::triggered, this,
                [this, window] { ClientArea->setActiveSubWindow(window); });
        windowListActions_.append(entry);
    }
}

// Divides the visible area equally among the windows that are not minimized, as columns when
// sideBySide is true and otherwise as rows.
void TMainForm::TileWindows(bool sideBySide) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : ClientArea->subWindowList()) {
        if (!window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect area = ClientArea->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        // Browser windows start maximized, so each one has to return to its normal state before it
        // is given a tile.
        windows[i]->showNormal();
        if (sideBySide) {
            // Integer division: three windows in 1000 pixels get 333 each, at 0, 333 and 666, and
            // one pixel stays free at the right edge. The rows below are worked out the same way.
            const int width = area.width() / count;
            windows[i]->setGeometry(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / count;
            windows[i]->setGeometry(0, i * height, area.width(), height);
        }
    }
}

// Lines up the minimized windows in a single row from the bottom left corner, each starting where
// the previous one ends. In an area 600 high, a window of 30 gets its top at 570.
void TMainForm::ArrangeIcons() {
    const int bottom = ClientArea->viewport()->height();
    int left = 0;
    for (QMdiSubWindow* window : ClientArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(left, bottom - window->height());
        left += window->width();
    }
}

void TMainForm::O1Click() {
    QFileDialog OpenDialog1(this);
    OpenDialog1.setObjectName("OpenDialog1");
    OpenDialog1.setNameFilter("*.html;*.htm (*.html *.htm)");
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling leaves the address box as it was. Otherwise the file's path is opened as if it
    // had been typed.
    if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty())
        return;
    Edit1->setText(OpenDialog1.selectedFiles().first());
    T_MoveClick();
}

void TMainForm::S2Click() {
    if (!form2_)
        return;
    // Blocks until the dialog is closed, so the proxy choice is applied after the user has
    // finished with it.
    form2_->exec();
    // The frame is active again: the proxy choice follows what the dialog left.
    FormActivate();
}

void TMainForm::T_FavoritesClick() {
    // The same command shows and hides the panel, so a second click closes it.
    if (Panel2->isVisible()) {
        ToolButton3Click();
        return;
    }
    if (FavoritesTree1->Folder().isEmpty()) {
        FavoritesTree1->SetFolder(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            "/Orbisk/Favorites");
    }
    // The tree is read again each time the panel opens, so changes made to the folder in the
    // meantime appear.
    FavoritesTree1->Reload();
    Panel2->show();
    const int total = Splitter1->width();
    // Asks for 200 pixels for the panel and the rest for the pages: 1000 gives 200 and 800. At 200
    // or less the pages are given 1, so the size is never zero or negative.
    Splitter1->setSizes({200, total > 200 ? total - 200 : 1});
}

void TMainForm::ToolButton3Click() {
    Panel2->hide();
}

// An active blank tab is reused, so choosing a favorite does not leave an empty window behind; in
// other cases the page opens in a new one.
void TMainForm::FavoritesTree1Navigate(const QString& url) {
    TIEWindow* window = ActiveBrowserWindow();
    if (window && IsBlankTab()) {
        window->Web()->Navigate(url);
    } else {
        OpenInNewWindow(url);
    }
}

void TMainForm::FavoritesTree1NodeAdded(QTreeWidgetItem* node) {
    const auto picture = orbisk::browser::FavoritesNodePicture(node->text(0).toStdString());
    node->setIcon(0, ImageList::SystemIcon(style(), picture.index));
    // The picture's index is stored beside the icon, because it cannot be read back from the icon
    // itself.
    node->setData(0, TFavoritesTree::PictureRole, picture.index);
    // Shows the expand mark even while the node has no children yet.
    if (picture.markHasChildren)
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// The settings dialog is not needed while the menu is built, as the lambdas look it up when an
// item is clicked. They use it without a test because the menu is not opened when there is no
// dialog.
void TMainForm::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    BMPB1 = PopupMenu1->addAction("BMP保存に変更(&B)");
    N1 = PopupMenu1->addAction("JPG保存に変更（&J)");
    PNGP1 = PopupMenu1->addAction("PNG保存に変更(&P)");
    N4 = PopupMenu1->addAction("クリップボードにコピーに変更(&C)");
    for (QAction* item : {BMPB1, N1, PNGP1, N4})
        item->setCheckable(true);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainForm::PopupMenu1Popup);
    connect(BMPB1, &QAction::triggered, this, [this] { SwitchFormat(form2_->S_bmp); });
    connect(N1, &QAction::triggered, this, [this] { SwitchFormat(form2_->S_jpg); });
    connect(PNGP1, &QAction::triggered, this, [this] { SwitchFormat(form2_->S_png); });
    connect(N4, &QAction::triggered, this, [this] { SwitchFormat(form2_->S_clip); });

    // The casts give the list a single element type. With the custom policy each widget sends a
    // signal on a right click instead of handling the click itself.
    for (QWidget* owner : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(TabControl1)}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position comes in the coordinates of the widget that was clicked, so that same
        // widget has to convert it for the popup.
        connect(owner, &QWidget::customContextMenuRequested, this, [this, owner](const QPoint& at) {
            if (form2_)
                PopupMenu1->popup(owner->mapToGlobal(at));
        });
    }
}

// Clicking a checkable item flips its own tick, so all ticks are cleared and set anew from the
// radio buttons each time the menu opens. At most one item ends up ticked.
void TMainForm::PopupMenu1Popup() {
    for (QAction* item : {BMPB1, N1, PNGP1, N4})
        item->setChecked(false);
    if (!form2_)
        return;
    const std::pair<QRadioButton*, QAction*> formats[] = {
        {form2_->S_bmp, BMPB1}, {form2_->S_jpg, N1}, {form2_->S_png, PNGP1}, {form2_->S_clip, N4}};
    for (const auto& [radio, item] : formats) {
        if (radio->isChecked()) {
            item->setChecked(true);
            return;
        }
    }
}

// Changes the dialog's own radio button and then saves, so the menu and the dialog share one
// choice. If saving fails, the error is shown and the new format stays selected for this run.
void TMainForm::SwitchFormat(QRadioButton* format) {
    TForm2::SetRadio(format, true);
    try {
        form2_->inisave();
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(this, "Orbisk", QString::fromStdString(error.what()));
    }
}

// Builds a fresh value on each call. Without a dialog, or for a group in which no button is
// checked, the defaults of CaptureSettings remain.
orbisk::capture::CaptureSettings TMainForm::CaptureSettingsNow() const {
    using orbisk::capture::CaptureFormat;
    using orbisk::capture::NamingMode;
    orbisk::capture::CaptureSettings settings;
    if (!form2_)
        return settings;
    if (form2_->SF_site->isChecked()) {
        settings.naming = NamingMode::Site;
    } else if (form2_->SF_sitei->isChecked()) {
        settings.naming = NamingMode::AskEachTime;
    } else if (form2_->SF_kotei->isChecked()) {
        settings.naming = NamingMode::FixedPrefix;
    }
    // Prefix and folder are copied whichever naming mode is chosen, so the receiver has to decide
    // by the mode whether the prefix counts.
    settings.prefix = form2_->FN->text().toStdString();
    settings.folder = form2_->Edit1->text().toStdString();
    if (form2_->S_bmp->isChecked()) {
        settings.format = CaptureFormat::Bmp;
    } else if (form2_->S_jpg->isChecked()) {
        settings.format = CaptureFormat::Jpeg;
    } else if (form2_->S_png->isChecked()) {
        settings.format = CaptureFormat::Png;
    } else if (form2_->S_clip->isChecked()) {
        settings.format = CaptureFormat::Clipboard;
    }
    return settings;
}

// The text goes to the status display of the active browser window; without such a window it is
// dropped.
void TMainForm::ShowStatusText(const QString& text) {
    if (TIEWindow* window = ActiveBrowserWindow())
        window->ShowStatusText(text);
}

void TMainForm::T_CaptureClick() {
    TIEWindow* window = ActiveBrowserWindow();
    if (!window)
        return;
    // The blank state is passed along and not tested here, unlike in Print1Click, so the command
    // decides what to do with a blank page.
    captureCommand_->Run({window->Web(), ActiveLocationName(), ActiveLocationURL(), IsBlankTab()});
}

void TMainForm::C1Click() {
    T_CaptureClick();
}

// Prints the whole page as one picture: the page is captured to a bitmap first, with progress
// shown in the window's status text, and the bitmap is then printed.
void TMainForm::Print1Click() {
    TIEWindow* window = ActiveBrowserWindow();
    if (!window || IsBlankTab())
        return;
    // Title and address are read before the capture starts, so they belong to the page the command
    // was given for.
    const QString title = ActiveLocationName();
    const QString address = ActiveLocationURL();
    orbisk::capture::WholePageCapture capture(
        *window->Web(), [this](const QString& text) { ShowStatusText(text); });
    orbisk::capture::CapturedPage page;
    try {
        page = capture.CaptureWholePage();
    } catch (const std::exception& error) {
        // The empty text removes the last progress message, both here and after a successful
        // capture. Nothing is printed after a failure.
        ShowStatusText(QString());
        QMessageBox::critical(this, "Orbisk", QString::fromUtf8(error.what()));
        return;
    }
    // The bitmap is complete by now, so the page gets its style back before printing begins and
    // not after it.
    capture.RestorePageStyle();
    ShowStatusText(QString());
    imagePrinter_->Print(page.Bitmap(), title, address, form2_ && form2_->CheckBox2->isChecked(),
                         this);
}

void TMainForm::T_printClick() {
    Print1Click();
}

// Hands the live page to the printer class, with no bitmap in between, so no capture or restoring
// of the page style is needed.
void TMainForm::Print2Click() {
    if (TIEWindow* window = ActiveBrowserWindow())
        webPrinter_->Print(*window->Web(), this);
}

void TMainForm::T_Print_WClick() {
    Print2Click();
}
