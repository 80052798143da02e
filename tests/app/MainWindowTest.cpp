/*
 * Tests the main window's own state: its placement in the INI file, captions and enabled commands,
 * toolbar layout, menus and the arrangement of browser windows. CreateFrameOnly builds a bare
 * frame for the starting states, while StartFrame shows one with its first page. Placement tests
 * pass state from one frame to the next through the INI file, so the old frame must be closed
 * before the file is read. Message boxes are answered by a callback registered before the step
 * that opens them.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QToolBar>

#include "app/QuickFormatMenu.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

class FrameWindow : public FrameFixture {
protected:
    // A frame without its first page, to see the state the commands start in.
    MainWindow& CreateFrameOnly() {
        frame_ = new MainWindow(settings::SettingsStore({}, IniPath()));
        return *frame_;
    }

    // close() comes first because closing is what saves the placement; delete then ends the frame,
    // and the null marks that none is left.
    void CloseFrame() {
        Frame().close();
        delete frame_;
        frame_ = nullptr;
    }
};

TEST_F(FrameWindow, FirstRunIsCentredAtItsDesignSizeAndWritesNoFile) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    EXPECT_EQ(Frame().width(), 800);
    EXPECT_EQ(Frame().height(), 600);
    EXPECT_FALSE(Frame().isMaximized());
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // manhattanLength is |dx| + |dy|; a sum of 2 leaves a pixel of rounding in each direction when
    // a size is halved.
    EXPECT_LE((Frame().geometry().center() - centre).manhattanLength(), 2);
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    // Starting alone must not create the file; that is left to closing.
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

TEST_F(FrameWindow, PlacementComesFromTheIniFile) {
    // A bad or missing number falls back by itself: X of abc gives 198 and a missing height 600,
    // while Y 40 and width 900 are kept. The states Min and max, the second failing on its small
    // letter, drop the whole placement to 198, 130, 800, 600. That position differs from the
    // centred one of a first run without a file.
    const struct {
        const char* window;
        bool maximised;
        QRect bounds;
    } cases[] = {
        {"Window_State=Normal\r\nPos.X=10\r\nPos.Y=20\r\nSize.XSize=1000\r\nSize.YSize=700\r\n",
         false, QRect(10, 20, 1000, 700)},
        {"Window_State=Normal\r\nPos.X=abc\r\nPos.Y=40\r\nSize.XSize=900\r\n", false,
         QRect(198, 40, 900, 600)},
        {"Window_State=Min\r\nPos.X=10\r\nPos.Y=20\r\nSize.XSize=1000\r\nSize.YSize=700\r\n", false,
         QRect(198, 130, 800, 600)},
        {"Window_State=max\r\nPos.X=10\r\n", false, QRect(198, 130, 800, 600)},
        {"Window_State=Max\r\nPos.X=10\r\nPos.Y=20\r\nSize.XSize=1000\r\nSize.YSize=700\r\n", true,
         QRect()},
    };
    for (const auto& c : cases) {
        WriteBytes(IniPath(), std::string("[Window]\r\n") + c.window);
        MainWindow& frame = CreateFrameOnly();
        EXPECT_EQ(frame.windowState().testFlag(Qt::WindowMaximized), c.maximised) << c.window;
        // The maximised row has an empty rectangle, as its real bounds are up to the window
        // system.
        if (!c.maximised) {
            EXPECT_EQ(frame.geometry(), c.bounds) << c.window;
        }
        delete frame_;
        frame_ = nullptr;
    }
}

TEST_F(FrameWindow, ClosingSavesThePlacementAndTheNextStartRestoresIt) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    Frame().setGeometry(30, 40, 1100, 650);
    // The window system may apply a new geometry later, and closing before that could save the old
    // one.
    ASSERT_TRUE(WaitFor([&] { return Frame().geometry() == QRect(30, 40, 1100, 650); }));
    Frame().Actions().exit->trigger();
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_EQ(ReadBytes(IniPath()),
              "[Window]\r\nWindow_State=Normal\r\nPos.X=30\r\nPos.Y=40\r\nSize.XSize=1100\r\n"
              "Size.YSize=650\r\n");
    delete frame_;

    ASSERT_NO_FATAL_FAILURE(StartFrame());
    EXPECT_EQ(Frame().geometry(), QRect(30, 40, 1100, 650));
    Frame().showMaximized();
    ASSERT_TRUE(WaitFor([&] { return Frame().isMaximized(); }));
    // Taken before the close, because the file must hold the bounds of the maximised window
    // itself, not those from before it grew.
    const QRect maximised = Frame().geometry();
    CloseFrame();
    EXPECT_EQ(ReadBytes(IniPath()),
              QString("[Window]\r\nWindow_State=Max\r\nPos.X=%1\r\nPos.Y=%2\r\nSize.XSize=%3\r\n"
                      "Size.YSize=%4\r\n")
                  .arg(maximised.x())
                  .arg(maximised.y())
                  .arg(maximised.width())
                  .arg(maximised.height())
                  .toStdString());

    MainWindow& frame = CreateFrameOnly();
    EXPECT_TRUE(frame.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(FrameWindow, RefusedSaveKeepsTheFrameOpenWithTheReason) {
    WriteBytes(dir_.File("file"), "");
    // The entry named file is a regular file, so a path that treats it as a folder cannot be
    // created, whatever the rights of the user running the test.
    const std::string unwritable = dir_.File("file/Orbisk.ini");
    frame_ = new MainWindow(settings::SettingsStore({}, unwritable));
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
    QString message;
    // Registered first: the text is checked right after the trigger, so the box has to open and be
    // answered while trigger() is still running.
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    Frame().Actions().exit->trigger();
    EXPECT_EQ(message, QString::fromStdString(unwritable + " に書き込めません"));
    // A failed save cancels the close: the frame is still there after the box is dismissed.
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(FrameWindow, UnreadableFileStartsWithDefaultsAndSaysWhy) {
    // A folder under the file's name cannot be read as a file, which forces the read error.
    std::filesystem::create_directory(IniPath());
    QString message;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    // Here the box may come after StartFrame returns, so its text is awaited.
    ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message,
              QString::fromStdString(IniPath() + " を読み込めません: 同じ名前のフォルダがあります\n"
                                                 "既定の設定で起動します。"));
    EXPECT_EQ(Frame().size(), QSize(800, 600));
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
}

TEST_F(FrameWindow, CommandsStartWithTheirCaptionsAndStates) {
    MainWindow& f = CreateFrameOnly();
    // Capture and both print commands start disabled, as this frame has no page yet. An ampersand
    // marks the letter that opens the entry from the keyboard, so changing it changes the key.
    const struct {
        QAction* action;
        const char* text;
        bool enabled;
    } cases[] = {
        {f.Actions().fileMenu->menuAction(), "ファイル(&F)", true},
        {f.Actions().openFile, "開く(&O)...", true},
        {f.Actions().capture, "画面キャプチャ(&C)", false},
        {f.Actions().printAsImage, "印刷(画像方式)(&P)", false},
        {f.Actions().printAsWebPage, "印刷(Web方式)(&W)", false},
        {f.Actions().closeWindow, "閉じる(&C)", true},
        {f.Actions().exit, "終了(&X)", true},
        {f.Actions().favorites, "お気に入り(&F)", true},
        {f.Actions().settingsMenu->menuAction(), "設定(&S)", true},
        {f.Actions().width800, "横幅を800pxにする(&A)", true},
        {f.Actions().width1024, "横幅を1024pxにする(&B)", true},
        {f.Actions().settings, "設定画面(&S)", true},
        {f.Actions().windowMenu->menuAction(), "ウィンドウ(&W)", true},
        {f.Actions().cascade, "重ねて表示(&C)", true},
        {f.Actions().tileHorizontally, "水平に並べて表示(&H)", true},
        {f.Actions().tileVertically, "垂直に並べて表示(&V)", true},
        {f.Actions().minimizeAll, "すべてを最小化(&M)", true},
        {f.Actions().arrangeIcons, "アイコンの整列(&A)", true},
        {f.Actions().helpMenu->menuAction(), "ヘルプ(&H)", true},
        {f.Actions().about, "バージョン情報(&A)...", true},
        {f.Actions().hideFavorites, "閉じる", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action->text(), c.text);
        EXPECT_EQ(c.action->isEnabled(), c.enabled) << c.text;
    }

    // The toolbar's buttons, in order, with their hints; a command on a menu too is the same
    // action there.
    const struct {
        QAction* action;
        const char* hint;
    } buttons[] = {
        {f.Actions().back, "戻る"},
        {f.Actions().forward, "進む"},
        {f.Actions().home, "ホーム"},
        {f.Actions().refresh, "更新"},
        {f.Actions().stop, "更新停止"},
        {f.Actions().favorites, "お気に入り"},
        {f.Actions().move, "移動"},
        {f.Actions().capture, "画面キャプチャ"},
        {f.Actions().printAsImage, "印刷（画像方式）"},
        {f.Actions().printAsWebPage, "印刷（Web方式）"},
    };
    QList<QAction*> onToolBar;
    for (QAction* action : f.ToolBar()->actions()) {
        // Leaves the buttons alone: separators and the address box are toolbar actions too, the
        // box being recognised by its widget's class.
        if (!action->isSeparator() && !f.ToolBar()->widgetForAction(action)->inherits("QLineEdit"))
            onToolBar << action;
    }
    // Stops on a wrong count, because the loop below indexes the list by the table's length.
    ASSERT_EQ(onToolBar.size(), std::size(buttons));
    for (size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(onToolBar[static_cast<int>(i)], buttons[i].action) << buttons[i].hint;
        EXPECT_EQ(buttons[i].action->toolTip(), buttons[i].hint);
    }
    for (QAction* action : {f.Actions().back, f.Actions().move})
        EXPECT_EQ(action->text(), action->toolTip());
    EXPECT_FALSE(f.Actions().back->isEnabled());
    EXPECT_FALSE(f.Actions().forward->isEnabled());
    for (QAction* action :
         {f.Actions().home, f.Actions().refresh, f.Actions().stop, f.Actions().move})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    QStringList menuBar;
    for (QAction* action : f.menuBar()->actions())
        menuBar << action->text();
    EXPECT_EQ(menuBar, QStringList({"ファイル(&F)", "お気に入り(&F)", "設定(&S)", "ウィンドウ(&W)",
                                    "ヘルプ(&H)"}));
    EXPECT_FALSE(f.Favorites()->isVisible());
    EXPECT_EQ(f.windowTitle(), "Orbisk");
}

// The toolbar decides what goes into its overflow menu from the box's width at the moment it
// is resized, so shrinking steps are the ones that can leave the box and the buttons after it
// hidden.
void ExpectWholeToolbarAt(MainWindow& frame, int width) {
    // The box gets what the toolbar leaves beside 275 pixels for the rest, but at least 60: a
    // toolbar 800 wide gives 525, one 1024 wide 749, and below 335 it stays at 60. The width
    // argument merely labels failures.
    ASSERT_TRUE(WaitFor([&] {
        return frame.AddressBox()->width() == std::max(60, frame.ToolBar()->width() - 275);
    })) << width
        << ": toolbar " << frame.ToolBar()->width() << ", box " << frame.AddressBox()->width();
    for (QAction* button : frame.ToolBar()->actions()) {
        EXPECT_TRUE(WaitFor([&] { return frame.ToolBar()->widgetForAction(button)->isVisible(); }))
            << width << " " << button->text().toStdString();
    }
}

// The secondary button over the menu bar opens nothing, and over the toolbar only the quick
// format menu: the frame has no menu that would hide its toolbar.
TEST_F(FrameWindow, TheSecondaryButtonOffersNoToolbarSwitch) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    QMenuBar* menuBar = Frame().menuBar();
    QToolBar* toolBar = Frame().ToolBar();
    QAction* lastMenu = Frame().Actions().helpMenu->menuAction();
    const struct {
        const char* where;
        QWidget* widget;
        QPoint at;
        QWidget* menu;  // the menu that opens, if any
    } places[] = {
        {"a menu's title", menuBar, menuBar->actionGeometry(lastMenu).center(), nullptr},
        {"the menu bar beyond its menus",
         menuBar,
         {menuBar->actionGeometry(lastMenu).right() + 50, menuBar->height() / 2},
         nullptr},
        {"the toolbar's last button",
         toolBar,
         {toolBar->width() - 2, toolBar->height() / 2},
         Frame().Actions().formatMenu},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        // The menu can be asked for by mouse or by keyboard, and Qt marks the event with the
        // reason, so both are sent to the same point.
        for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
            QContextMenuEvent event(reason, place.at, place.widget->mapToGlobal(place.at));
            QApplication::sendEvent(place.widget, &event);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), place.menu);
            // Closed before the next round, or the old popup would be taken for the new one's
            // result.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
            EXPECT_TRUE(toolBar->isVisible());
        }
    }
}

TEST_F(FrameWindow, AddressBoxFollowsTheToolbarWidth) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    // Grows and shrinks by turns; 1900 to 800 is the largest drop, and 1024 is reached both from
    // below and from above.
    for (int width : {800, 1024, 1500, 1024, 800, 1900, 800}) {
        Frame().resize(width, 600);
        ASSERT_NO_FATAL_FAILURE(ExpectWholeToolbarAt(Frame(), width));
    }
}

TEST_F(FrameWindow, WidthCommandsSetTheOuterWidth) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    Frame().Actions().width1024->trigger();
    // frameGeometry includes the window's border, which width() leaves out; the command sets the
    // outer figure.
    EXPECT_TRUE(WaitFor([&] { return Frame().frameGeometry().width() == 1024; }));
    ASSERT_NO_FATAL_FAILURE(ExpectWholeToolbarAt(Frame(), 1024));
    Frame().Actions().width800->trigger();
    EXPECT_TRUE(WaitFor([&] { return Frame().frameGeometry().width() == 800; }));
    ASSERT_NO_FATAL_FAILURE(ExpectWholeToolbarAt(Frame(), 800));
}

TEST_F(FrameWindow, AboutBoxNamesTheVersion) {
    CreateFrameOnly();
    QString title;
    QString text;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    Frame().Actions().about->trigger();
    EXPECT_EQ(title, "Orbisk Ver1.04");
    EXPECT_TRUE(text.contains("Orbisk Ver1.04"));
}

TEST_F(FrameWindow, WindowMenuListsAndArrangesTheBrowserWindows) {
    server_.ServeHtml("/a.html", Page("Page A"));
    server_.ServeHtml("/b.html", Page("Page B"));
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/a.html")));
    Frame().OpenAddress(server_.Url("/b.html"));
    ASSERT_TRUE(WaitForTabCaption(0, "Page A"));
    ASSERT_TRUE(WaitForTabCaption(1, "Page B"));

    // The window entries are looked up after this signal, which a real opening would send, so that
    // they match the current windows without showing the menu.
    emit Frame().Actions().windowMenu->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : Frame().Actions().windowMenu->actions()) {
        // Window entries are the checkable ones, which sets them apart from the commands on the
        // same menu.
        if (action->isCheckable())
            entries << action;
    }
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), "&1 Page A");
    EXPECT_EQ(entries[1]->text(), "&2 Page B");
    EXPECT_FALSE(entries[0]->isChecked());
    // Page B was opened last and so is active; the mark goes with the active window.
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(Active(), Frame().Tabs().TabWindow(0));
    EXPECT_EQ(Frame().Tabs().TabRow()->currentIndex(), 0);

    Frame().Actions().tileVertically->trigger();
    const QRect left = Frame().Tabs().TabWindow(0)->geometry();
    const QRect right = Frame().Tabs().TabWindow(1)->geometry();
    // Side by side: equal tops, and A ends before B begins. QRect's right() is left + width - 1,
    // so a window from 0 with width 400 ends at 399, and one starting at 400 passes the strict
    // comparison.
    EXPECT_EQ(left.top(), right.top());
    EXPECT_LT(left.right(), right.left());

    Frame().Actions().tileHorizontally->trigger();
    EXPECT_LT(Frame().Tabs().TabWindow(0)->geometry().bottom(),
              Frame().Tabs().TabWindow(1)->geometry().top());

    Frame().Actions().minimizeAll->trigger();
    EXPECT_TRUE(Frame().Tabs().TabWindow(0)->isMinimized());
    EXPECT_TRUE(Frame().Tabs().TabWindow(1)->isMinimized());
    Frame().Actions().arrangeIcons->trigger();
    // Lined up along one bottom edge at different x, so the two do not lie on the same spot.
    EXPECT_EQ(Frame().Tabs().TabWindow(0)->geometry().bottom(),
              Frame().Tabs().TabWindow(1)->geometry().bottom());
    EXPECT_NE(Frame().Tabs().TabWindow(0)->x(), Frame().Tabs().TabWindow(1)->x());
}

}  // namespace
}  // namespace orbisk::test
