/*
 * Builds the browser's frame window and joins its parts: the actions of the menus and toolbar are
 * connected to handlers that work on the active browser window, the tabs or the page commands.
 * Addresses from the address box, a chosen local file and the blank page that follows the last
 * closed window pass through OpenTypedAddress; the home page and the favorites take other paths.
 * The constructor's steps share the action set and the member pointers, so each relies on the
 * steps before it. Closing the frame waits for a running page command, then writes the window's
 * placement.
 */
#include "app/MainWindow.h"

#include <iostream>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <iostream>

#include <utility>

#include "app/FavoritesPanel.h"
#include "app/PageCommands.h"
#include "app/QuickFormatMenu.h"
#include "app/WidgetFrame.h"
#include "app/WindowTabs.h"
#include "app/core/FramePlacement.h"
#include "browser/BrowserView.h"
#include "browser/BrowserWindow.h"
#include "browser/ProxySwitch.h"
#include "browser/core/PageRules.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsModel.h"

namespace {

constexpr int kDesignLeft = 198;
constexpr int kDesignTop = 130;
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;
// How long closeEvent waits before it tries again to close a frame whose page command has not
// ended yet.
constexpr int kCloseRetryMs = 200;

QAction* AddCommand(QMenu* menu, const QString& caption, bool enabled = true) {
    QAction* action = menu->addAction(caption);
    action->setEnabled(enabled);
    return action;
}

}  // namespace

// Members are initialised in the header's order: the proxy switch needs the profile, and the
// settings model reads store_, which by then has taken over the caller's store.
MainWindow::MainWindow(orbisk::settings::SettingsStore store, QWidget* parent)
    : QMainWindow(parent),
      store_(std::move(store)),
      icons_(style()),
      profile_(new QWebEngineProfile("Orbisk", this)),
      proxySwitch_(new ProxySwitch(profile_, this)),
      settings_(new SettingsModel(store_, this)) {
    setWindowTitle("Orbisk");
    // Browser windows show the application's icon in their system menu.
    QApplication::setWindowIcon(ToolbarIcons::ApplicationIcon());
    setWindowIcon(QApplication::windowIcon());
    setGeometry(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight);
    // The order matters: CreateFormatMenu dereferences the toolbar, tabs_ and pages_, and
    // ConnectCommands also needs the address box and the favorites panel. Any of them would still
    // be null if its step came later.
    CreateMenus();
    CreateToolBar();
    CreateClientArea();
    CreateFormatMenu();
    ConnectCommands();
    AssignKeys();

    // Without a settings file there is no stored placement, so the frame is centred on the primary
    // screen. On an available area of 1920 by 1040 at the origin, the 800 by 600 frame lands at
    // 560, 220.
    if (!QFileInfo::exists(QString::fromStdString(store_.Path()))) {
        QRect centred(0, 0, kDesignWidth, kDesignHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            centred.moveCenter(screen->availableGeometry().center());
        setGeometry(centred);
    }
    // Comes after the default geometry, so that a placement loaded from the store is applied over
    // it.
    RestorePlacement();
    tabs_->SetHomePage(QString::fromStdString(
        store_.ReadString("Browser", "HomePage", BrowserView::BlankPage().toStdString())));
    if (const auto failure = store_.ReadFailure())
        ReportUnreadableSettings(QString::fromStdString(*failure));
}

// Shown over the frame once it is on screen, without holding up the rest of start-up.
void MainWindow::ReportUnreadableSettings(const QString& failure) {
    // A zero timer fires once the event loop runs, after the constructor has returned. With the
    // frame as its context, it is dropped if the frame goes first.
    QTimer::singleShot(0, this, [this, failure] {
        auto* box = new QMessageBox(QMessageBox::Warning, "Orbisk",
                                    failure + "\n既定の設定で起動します。", QMessageBox::Ok, this);
        // open() returns at once, so the box has to live on the heap and delete itself when it is
        // closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

MainWindow::~MainWindow() {
    // Pages must go before the profile they use, closed windows awaiting deletion included; the
    // windows go without their close handling. The proxy switch's probe page is one too, and as
    // a child made after the profile it would otherwise outlive it.
    qDeleteAll(findChildren<BrowserWindow*>());
    // The member is null before the switch is destroyed, so a call to ApplyProxyChoice from here
    // on returns at its first check.
    delete std::exchange(proxySwitch_, nullptr);
}

void MainWindow::CreateMenus() {
    FrameActions& a = actions_;
    a.fileMenu = menuBar()->addMenu("ファイル(&F)");
    a.openFile = AddCommand(a.fileMenu, "開く(&O)...");
    a.find = AddCommand(a.fileMenu, "ページ内を検索(&F)...");
    // This command and the two print commands start disabled; EnablePageCommands turns them on
    // when a first document has completed.
    a.capture = AddCommand(a.fileMenu, "画面キャプチャ(&C)", false);
    a.fileMenu->addSeparator();
    a.printAsImage = AddCommand(a.fileMenu, "印刷(画像方式)(&P)", false);
    a.printAsWebPage = AddCommand(a.fileMenu, "印刷(Web方式)(&W)", false);
    a.fileMenu->addSeparator();
    a.closeWindow = AddCommand(a.fileMenu, "閉じる(&C)");
    a.exit = AddCommand(a.fileMenu, "終了(&X)");

    // A plain action on the menu bar, not a menu: one click shows or hides the favorites panel.
    a.favorites = menuBar()->addAction("お気に入り(&F)");

    a.settingsMenu = menuBar()->addMenu("設定(&S)");
    a.width800 = AddCommand(a.settingsMenu, "横幅を800pxにする(&A)");
    a.width1024 = AddCommand(a.settingsMenu, "横幅を1024pxにする(&B)");
    a.settings = AddCommand(a.settingsMenu, "設定画面(&S)");

    a.windowMenu = menuBar()->addMenu("ウィンドウ(&W)");
    a.cascade = AddCommand(a.windowMenu, "重ねて表示(&C)");
    a.tileHorizontally = AddCommand(a.windowMenu, "水平に並べて表示(&H)");
    a.tileVertically = AddCommand(a.windowMenu, "垂直に並べて表示(&V)");
    a.minimizeAll = AddCommand(a.windowMenu, "すべてを最小化(&M)");
    a.arrangeIcons = AddCommand(a.windowMenu, "アイコンの整列(&A)");

    a.helpMenu = menuBar()->addMenu("ヘルプ(&H)");
    a.about = AddCommand(a.helpMenu, "バージョン情報(&A)...");
}

void MainWindow::CreateToolBar() {
    // The toolbar receives the same action set that CreateMenus filled, so that menus and toolbar
    // share one object per command and its enabled state.
    toolBar_ = new FrameToolbar(actions_, icons_, this);
    addressBox_ = toolBar_->AddressBox();
}

// Stacks the tab row, fixed at 24 pixels high, over a splitter that takes the remaining height,
// with the favorites panel on its left and the browser windows on its right.
void MainWindow::CreateClientArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tabs_ = new WindowTabs(profile_, central);
    auto* tabPanel = new QWidget(central);
    tabPanel->setFixedHeight(24);
    auto* tabPanelLayout = new QHBoxLayout(tabPanel);
    tabPanelLayout->setContentsMargins(0, 0, 0, 0);
    tabPanelLayout->addWidget(tabs_->TabRow());
    layout->addWidget(tabPanel);

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->setObjectName("splitter");
    splitter_->setHandleWidth(3);
    splitter_->setChildrenCollapsible(false);

    // QSplitter takes in a widget made as its child, so the panel gets index 0 and the area added
    // below gets index 1. The stretch factor names index 1: when the frame grows, the extra width
    // goes to the browser windows.
    favorites_ = new FavoritesPanel(icons_, splitter_);
    actions_.hideFavorites = favorites_->HideAction();

    splitter_->addWidget(tabs_->Area());
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
    setCentralWidget(central);

    // PageCommands keeps references to the tabs and the settings, so both must exist by now.
    pages_ = new PageCommands(*tabs_, *settings_, this);
}

void MainWindow::CreateFormatMenu() {
    FrameActions& a = actions_;
    auto* menu = a.formatMenu = new QuickFormatMenu(*settings_, this);
    menu->OfferOn(toolBar_);
    menu->OfferOn(tabs_->TabRow());
    // The format actions are held along with the commands, so the image format cannot be switched
    // while a capture that reads it is under way.
    pages_->HoldWhileRunning({a.capture, a.printAsImage, a.printAsWebPage, menu->Bmp(),
                              menu->Jpeg(), menu->Png(), menu->Clipboard()});
    pages_->StopWith(a.stop);
}

void MainWindow::ConnectCommands() {
    const FrameActions& a = actions_;
    connect(a.openFile, &QAction::triggered, this, &MainWindow::OpenLocalFile);
    connect(a.capture, &QAction::triggered, pages_, &PageCommands::CaptureActivePage);
    connect(a.printAsImage, &QAction::triggered, pages_, &PageCommands::PrintAsImage);
    connect(a.printAsWebPage, &QAction::triggered, pages_, &PageCommands::PrintAsWebPage);
    connect(a.closeWindow, &QAction::triggered, this, &MainWindow::CloseActiveWindow);
    connect(a.find, &QAction::triggered, this, &MainWindow::FindInActivePage);
    // Exit goes through close() and so through closeEvent, which waits for a running command and
    // saves the placement; quitting the application directly would skip both.
    connect(a.exit, &QAction::triggered, this, &MainWindow::close);
    connect(a.favorites, &QAction::triggered, favorites_, &FavoritesPanel::Toggle);
    connect(a.width800, &QAction::triggered, this, [this] { SetOuterWidth(800); });
    connect(a.width1024, &QAction::triggered, this, [this] { SetOuterWidth(1024); });
    connect(a.settings, &QAction::triggered, this, &MainWindow::ShowSettings);
    connect(a.about, &QAction::triggered, this, &MainWindow::ShowAbout);
    // The window menu's actions are handed over whole, which is why none of them is connected
    // here.
    tabs_->ManageWindowMenu(a.windowMenu, a.cascade, a.tileHorizontally, a.tileVertically,
                            a.minimizeAll, a.arrangeIcons);

    connect(a.back, &QAction::triggered, this, &MainWindow::GoBack);
    connect(a.forward, &QAction::triggered, this, &MainWindow::GoForward);
    connect(a.home, &QAction::triggered, this, &MainWindow::OpenHomePage);
    connect(a.refresh, &QAction::triggered, this, &MainWindow::Reload);
    connect(a.stop, &QAction::triggered, this, &MainWindow::StopLoading);
    connect(a.move, &QAction::triggered, this, &MainWindow::OpenTypedAddress);
    connect(addressBox_, &QLineEdit::returnPressed, this, &MainWindow::OpenTypedAddress);
    connect(favorites_, &FavoritesPanel::OpenRequested, this, &MainWindow::OpenFavorite);

    connect(tabs_, &WindowTabs::AddressChanged, addressBox_, &QLineEdit::setText);
    // Each activated window has the proxy choice applied again, which also gives a newly opened
    // window the current proxy notice.
    connect(tabs_, &WindowTabs::WindowActivated, this, &MainWindow::ApplyProxyChoice);
    connect(tabs_, &WindowTabs::BackAvailable, a.back, &QAction::setEnabled);
    connect(tabs_, &WindowTabs::ForwardAvailable, a.forward, &QAction::setEnabled);
    connect(tabs_, &WindowTabs::DocumentCompleted, this, &MainWindow::EnablePageCommands);
    // The frame is not left without a page: closing the last window opens a blank one, and the
    // address box follows.
    connect(tabs_, &WindowTabs::LastWindowClosed, this,
            [this] { OpenAddress(BrowserView::BlankPage()); });
}

// The keys a desktop browser answers to. A toolbar command's keys work while the page has the
// keyboard, as the toolbar is part of the frame; the address box's command sits on the frame.
void MainWindow::AssignKeys() {
    FrameActions& a = actions_;
    a.refresh->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    // InputWhileRunning compares key presses with this action's shortcuts, so the key set here is
    // also the one that still works while a page command runs.
    a.stop->setShortcut(QKeySequence(Qt::Key_Escape));
    a.back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    a.forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    a.closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    a.find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Ctrl+S and Ctrl+P belong to the page's own save and print in every browser; the commands
    // this browser exists for take them with Shift.
    a.capture->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    a.printAsImage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    a.find->setIcon(icons_.Icon(ToolbarIcons::Find));
    a.find->setIconVisibleInMenu(false);
    a.selectAddress = new QAction("アドレスを選択", this);
    a.selectAddress->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)});
    // Qt answers an action's shortcut only when the action belongs to a widget, and this one is
    // put in no menu or toolbar.
    addAction(a.selectAddress);
    connect(a.selectAddress, &QAction::triggered, this, &MainWindow::SelectAddress);
}

void MainWindow::RestorePlacement() {
    WidgetFrame frame(*this);
    orbisk::app::LoadFramePlacement(store_, frame);
}

// Lets IniWriteError through to its callers, which differ in their answer: closeEvent keeps the
// frame open, EndOnSignal goes on to exit.
void MainWindow::SavePlacement() {
    WidgetFrame frame(*this);
    orbisk::app::SaveFramePlacement(store_, frame);
}

void MainWindow::EndOnSignal(int signal) {
    try {
        SavePlacement();
    } catch (const orbisk::settings::IniWriteError& error) {
        std::cerr << "orbisk: the window's placement could not be written to " << error.Path()
                  << "\n";
    }
    // Reached after a failed write too. SIGTERM, number 15, gives exit code 143. Unlike close(),
    // this does not wait for a running command.
    QApplication::exit(128 + signal);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A command waiting in a nested event loop cannot end under the frame: it is stopped, and the
    // frame closes once it has ended (a dialog of the command's may still be up).
    if (pages_ && pages_->Running()) {
        // Stopping is only a request; the command's own code must still return through its nested
        // event loop. The close is therefore refused now and tried again every 200 ms: a command
        // that ends after 450 ms lets the third retry, at about 600 ms, go through.
        pages_->StopRunningCapture();
        event->ignore();
        QTimer::singleShot(kCloseRetryMs, this, &QWidget::close);
        return;
    }
    // If the placement cannot be written, the user is told and the frame stays open, so closing
    // can be tried again.
    try {
        SavePlacement();
        event->accept();
    } catch (const orbisk::settings::IniWriteError& error) {
        QMessageBox::critical(this, "Orbisk", QString::fromStdString(error.what()));
        event->ignore();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    // This event arrives when the frame loses activation as well, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        setWindowIcon(QApplication::windowIcon());
        ApplyProxyChoice();
    }
    QMainWindow::changeEvent(event);
}

// Runs when the frame or a browser window becomes active and after the settings dialog, reading
// the choice afresh each time, so no change signal from the settings is needed.
void MainWindow::ApplyProxyChoice() {
    if (!proxySwitch_)
        return;
    const orbisk::settings::ProxyChoice& choice = settings_->Values().proxy;
    proxySwitch_->Apply(choice.enabled, QString::fromStdString(choice.address));
    ShowProxyProblem();
}

// A page refused for the proxy's sake shows only the engine's error page; every status line says
// why, until the choice can be used again.
void MainWindow::ShowProxyProblem() {
    // The frame can become active before CreateClientArea has made the tabs.
    if (!tabs_)
        return;
    // The notice is set whatever Problem() returns, so that a text from an earlier choice is
    // replaced.
    for (BrowserWindow* window : tabs_->Windows())
        window->SetStandingNotice(proxySwitch_->Problem());
}

// Nothing in this class disables the commands again; while one of them runs, the group given to
// HoldWhileRunning does.
void MainWindow::EnablePageCommands() {
    for (QAction* command : {actions_.capture, actions_.printAsImage, actions_.printAsWebPage})
        command->setEnabled(true);
}

void MainWindow::OpenTypedAddress() {
    const std::string text = addressBox_->text().toStdString();
    const auto address = orbisk::browser::AddressToOpen(text);
    // The address as AddressToOpen returns it replaces what was typed, and the box is then read
    // back, so what is shown and what is opened are the same text.
    addressBox_->setText(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())));
    // The new window would take the keyboard; a user who typed the address may type on.
    const bool typing = addressBox_->hasFocus();
    tabs_->OpenInNewWindow(addressBox_->text());
    if (typing)
        addressBox_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::OpenAddress(const QString& address) {
    addressBox_->setText(address);
    OpenTypedAddress();
}

void MainWindow::OpenHomePage() {
    // Opens a new window instead of replacing the active page.
    tabs_->CreateWindow()->Browser()->GoHome();
}

void MainWindow::GoBack() {
    if (BrowserWindow* window = tabs_->ActiveWindow())
        window->Browser()->GoBack();
}

void MainWindow::GoForward() {
    if (BrowserWindow* window = tabs_->ActiveWindow())
        window->Browser()->GoForward();
}

void MainWindow::Reload() {
    BrowserWindow* window = tabs_->ActiveWindow();
    if (window && window->Browser()->HasDocument())
        window->Browser()->Refresh();
}

// The stop command ends a capture in progress before anything else; the page it draws is then
// left as it was.
void MainWindow::StopLoading() {
    // True whenever a page command is running, so Escape then leaves the page's own loading alone.
    if (pages_->StopRunningCapture())
        return;
    BrowserWindow* window = tabs_->ActiveWindow();
    if (window && window->Browser()->Busy())
        window->Browser()->Stop();
}

void MainWindow::CloseActiveWindow() {
    if (BrowserWindow* window = tabs_->ActiveWindow())
        window->close();
}

void MainWindow::FindInActivePage() {
    if (BrowserWindow* window = tabs_->ActiveWindow())
        window->OpenFindBar();
}

void MainWindow::SelectAddress() {
    // Focus with the whole text selected means that the next key typed replaces the old address.
    addressBox_->setFocus(Qt::ShortcutFocusReason);
    addressBox_->selectAll();
}

void MainWindow::ShowAbout() {
    QMessageBox::about(this, "Orbisk Ver1.04",
                       "<b>Orbisk Ver1.04</b><br>ページ全体を1枚の画像にするWebブラウザ");
}

void MainWindow::SetOuterWidth(int outerWidth) {
    // The width asked for includes the window borders, but resize() sets the inside only. With a
    // frame 816 wide around a content of 800, the decoration is 16, so 1024 becomes a resize to
    // 1008.
    const int decoration = frameGeometry().width() - width();
    resize(outerWidth - decoration, height());
}

void MainWindow::OpenLocalFile() {
    QFileDialog dialog(this);
    dialog.setObjectName("openFileDialog");
    // Qt matches files by the patterns in the parentheses; the text before them is only the label.
    dialog.setNameFilter("*.html;*.htm (*.html *.htm)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog takes its texts from the translations that InstallJapaneseTranslations
    // installs.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenAddress(dialog.selectedFiles().first());
}

void MainWindow::ShowSettings() {
    // The dialog is null until SetSettingsDialog is called, and the command does nothing until
    // then.
    if (!settingsDialog_)
        return;
    settingsDialog_->exec();
    // The frame is active again: the proxy choice follows what the dialog left.
    ApplyProxyChoice();
}

void MainWindow::OpenFavorite(const QString& url) {
    BrowserWindow* window = tabs_->ActiveWindow();
    // A blank active tab is reused; otherwise the favorite gets a new window, so that no page in
    // use is lost. The address goes on as stored, without passing through AddressToOpen.
    if (window && tabs_->IsBlankTab()) {
        window->Browser()->Navigate(url);
    } else {
        tabs_->OpenInNewWindow(url);
    }
}
