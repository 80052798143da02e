/*
 * Drives the main frame through its actions, menus and window, and checks the geometry, captions
 * and settings bytes that result. A test gets its frame from StartFrame, which also opens the
 * first page, or from CreateFrameOnly, which stops before that; both leave it in frame_ for the
 * helpers. The settings file links one frame to the next: it is read while a frame is constructed
 * and written when the frame closes, so a test writes it before construction and reads it after
 * the close.
 */
#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QToolBar>

#include "FrameFixture.h"

namespace orbisk::test {
namespace {

class FrameWindow : public FrameFixture {
protected:
    // A frame without its first page, to see the state the commands start in.
    TMainForm& CreateFrameOnly() {
        // The constructor already reads the file at IniPath() and applies its placement, so
        // settings a test wants must be written before this call.
        frame_ = new TMainForm(settings::TIniQZ({}, IniPath()));
        return *frame_;
    }

    void CloseFrame() {
        // Closing comes first because it saves the placement, which callers then read from the
        // file. The null afterwards keeps the deleted frame from being used again.
        Frame().close();
        delete frame_;
        frame_ = nullptr;
    }
};

TEST_F(FrameWindow, FirstRunIsCentredAtItsDesignSizeAndWritesNoFile) {
    StartFrame();
    EXPECT_EQ(Frame().width(), 800);
    EXPECT_EQ(Frame().height(), 600);
    EXPECT_FALSE(Frame().isMaximized());
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centres are rounded to whole pixels, so the two may differ by one pixel on each axis, 2 in
    // all.
    EXPECT_LE((Frame().geometry().center() - centre).manhattanLength(), 2);
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

TEST_F(FrameWindow, PlacementComesFromTheIniFile) {
    // Under Normal the keys are taken one by one: Pos.X=abc and the missing Size.YSize leave 198
    // and 600, while Pos.Y=40 and Size.XSize=900 apply. Min and the lower-case max are not
    // accepted, so the frame keeps (198, 130, 800, 600), its placement when nothing is applied.
    // For Max only the state is compared, because a maximised size depends on the screen.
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
        TMainForm& frame = CreateFrameOnly();
        EXPECT_EQ(frame.windowState().testFlag(Qt::WindowMaximized), c.maximised) << c.window;
        if (!c.maximised) {
            EXPECT_EQ(frame.geometry(), c.bounds) << c.window;
        }
        delete frame_;
        frame_ = nullptr;
    }
}

TEST_F(FrameWindow, ClosingSavesThePlacementAndTheNextStartRestoresIt) {
    StartFrame();
    Frame().setGeometry(30, 40, 1100, 650);
    // The window system may apply a new geometry later, and closing before that would save the old
    // one.
    ASSERT_TRUE(WaitFor([&] { return Frame().geometry() == QRect(30, 40, 1100, 650); }));
    Frame().FileExitItem->trigger();
    EXPECT_FALSE(Frame().isVisible());
    // The comparison is byte for byte, so key order and CRLF line ends count too. Position and
    // size are those of geometry(), which leaves out the window's borders.
    EXPECT_EQ(ReadBytes(IniPath()),
              "[Window]\r\nWindow_State=Normal\r\nPos.X=30\r\nPos.Y=40\r\nSize.XSize=1100\r\n"
              "Size.YSize=650\r\n");
    delete frame_;

    StartFrame();
    EXPECT_EQ(Frame().geometry(), QRect(30, 40, 1100, 650));
    Frame().showMaximized();
    ASSERT_TRUE(WaitFor([&] { return Frame().isMaximized(); }));
    // Taken before the close, since the numbers depend on the screen. The file then holds these
    // maximised bounds, not the earlier 30, 40, 1100, 650.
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

    TMainForm& frame = CreateFrameOnly();
    EXPECT_TRUE(frame.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(FrameWindow, RefusedSaveKeepsTheFrameOpenWithTheReason) {
    // A regular file stands where the path needs a folder, so creating the settings file below it
    // fails whatever the permissions are.
    WriteBytes(dir_.File("file"), "");
    const std::string unwritable = dir_.File("file/Orbisk.ini");
    frame_ = new TMainForm(settings::TIniQZ({}, unwritable));
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
    QString message;
    // The handler has to be in place before the trigger, because the message box holds up
    // trigger() until it is answered.
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    Frame().FileExitItem->trigger();
    EXPECT_EQ(message, QString::fromStdString(unwritable + " に書き込めません"));
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(FrameWindow, CommandsStartWithTheirCaptionsAndStates) {
    TMainForm& f = CreateFrameOnly();
    // Texts are compared with their & mnemonics, which the toolbar captions do not have. Capture,
    // the print commands, back and forward start disabled because no page has been opened yet,
    // while stop is enabled even with nothing loading.
    const struct {
        QAction* action;
        const char* text;
        bool enabled;
    } cases[] = {
        {f.File1->menuAction(), "ファイル(&F)", true},
        {f.O1, "開く(&O)...", true},
        {f.C1, "画面キャプチャ(&C)", false},
        {f.Print1, "印刷(画像方式)(&P)", false},
        {f.Print2, "印刷(Web方式)(&W)", false},
        {f.FileCloseItem, "閉じる(&C)", true},
        {f.FileExitItem, "終了(&X)", true},
        {f.F1, "お気に入り(&F)", true},
        {f.S1->menuAction(), "設定(&S)", true},
        {f.N800px1, "横幅を800pxにする(&A)", true},
        {f.N1024pxA1, "横幅を1024pxにする(&B)", true},
        {f.S2, "設定画面(&S)", true},
        {f.Window1->menuAction(), "ウィンドウ(&W)", true},
        {f.WindowCascade1, "重ねて表示(&C)", true},
        {f.WindowTileHorizontal1, "水平に並べて表示(&H)", true},
        {f.WindowTileVertical1, "垂直に並べて表示(&V)", true},
        {f.WindowMinimizeAll1, "すべてを最小化(&M)", true},
        {f.WindowArrangeAll1, "アイコンの整列(&A)", true},
        {f.Help1->menuAction(), "ヘルプ(&H)", true},
        {f.HelpAboutItem, "バージョン情報(&A)...", true},
        {f.T_Back, "戻る", false},
        {f.T_Forward, "進む", false},
        {f.T_Home, "ホーム", true},
        {f.T_Refresh, "更新", true},
        {f.T_Stop, "更新停止", true},
        {f.T_Favorites, "お気に入り", true},
        {f.T_Move, "移動", true},
        {f.T_Capture, "画面キャプチャ", false},
        {f.T_Print, "印刷（画像方式）", false},
        {f.T_Print_W, "印刷（Web方式）", false},
        {f.ToolButton3, "閉じる", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action->text(), c.text);
        EXPECT_EQ(c.action->isEnabled(), c.enabled) << c.text;
    }
    for (QAction* button : {f.T_Back, f.T_Print_W})
        EXPECT_EQ(button->toolTip(), button->text());

    QStringList menuBar;
    for (QAction* action : f.menuBar()->actions())
        menuBar << action->text();
    EXPECT_EQ(menuBar, QStringList({"ファイル(&F)", "お気に入り(&F)", "設定(&S)", "ウィンドウ(&W)",
                                    "ヘルプ(&H)"}));
    EXPECT_FALSE(f.Panel2->isVisible());
    EXPECT_EQ(f.windowTitle(), "Orbisk");
}

TEST_F(FrameWindow, AddressBoxFollowsTheToolbarWidth) {
    StartFrame();
    for (int width : {800, 1024, 1500}) {
        Frame().resize(width, 600);
        ASSERT_TRUE(WaitFor([&] {
            // The 275 is seven buttons of 25 pixels plus a margin of 100, so a toolbar 1024 wide
            // leaves a box of 749.
            return Frame().Edit1->width() == Frame().ToolBar1->width() - 275;
        })) << width
            << ": toolbar " << Frame().ToolBar1->width() << ", box " << Frame().Edit1->width();
        // A box that is too wide would push buttons into the toolbar's overflow menu, where their
        // widgets are no longer visible.
        for (QAction* button : Frame().ToolBar1->actions()) {
            EXPECT_TRUE(Frame().ToolBar1->widgetForAction(button)->isVisible())
                << width << " " << button->text().toStdString();
        }
    }
}

TEST_F(FrameWindow, WidthCommandsSetTheOuterWidth) {
    StartFrame();
    // The frame starts 800 wide, so 1024 goes first; that way both commands have a width to
    // change. frameGeometry() includes the window's borders, unlike width().
    Frame().N1024pxA1->trigger();
    EXPECT_TRUE(WaitFor([&] { return Frame().frameGeometry().width() == 1024; }));
    Frame().N800px1->trigger();
    EXPECT_TRUE(WaitFor([&] { return Frame().frameGeometry().width() == 800; }));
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
    Frame().HelpAboutItem->trigger();
    EXPECT_EQ(title, "Orbisk Ver1.04");
    EXPECT_TRUE(text.contains("Orbisk Ver1.04"));
}

TEST_F(FrameWindow, WindowMenuListsAndArrangesTheBrowserWindows) {
    server_.ServeHtml("/a.html", Page("Page A"));
    server_.ServeHtml("/b.html", Page("Page B"));
    StartFrame(server_.Url("/a.html"));
    Frame().MoveTo(server_.Url("/b.html"));
    ASSERT_TRUE(WaitForTabCaption(0, "Page A"));
    ASSERT_TRUE(WaitForTabCaption(1, "Page B"));

    // The window entries are filled in when the menu is about to open, so the signal is emitted by
    // hand in place of a click.
    emit Frame().Window1->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : Frame().Window1->actions()) {
        // Being checkable tells the window entries from the arranging commands in the same menu.
        if (action->isCheckable())
            entries << action;
    }
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), "&1 Page A");
    EXPECT_EQ(entries[1]->text(), "&2 Page B");
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(Active(), Frame().TabWindow(0));
    EXPECT_EQ(Frame().TabControl1->currentIndex(), 0);

    Frame().WindowTileVertical1->trigger();
    const QRect left = Frame().TabWindow(0)->geometry();
    const QRect right = Frame().TabWindow(1)->geometry();
    EXPECT_EQ(left.top(), right.top());
    // QRect::right() is the last column inside the rectangle, so a strict comparison means the
    // windows share no pixel.
    EXPECT_LT(left.right(), right.left());

    Frame().WindowTileHorizontal1->trigger();
    EXPECT_LT(Frame().TabWindow(0)->geometry().bottom(), Frame().TabWindow(1)->geometry().top());

    Frame().WindowMinimizeAll1->trigger();
    EXPECT_TRUE(Frame().TabWindow(0)->isMinimized());
    EXPECT_TRUE(Frame().TabWindow(1)->isMinimized());
    Frame().WindowArrangeAll1->trigger();
    // Minimised windows are lined up in one row: the same bottom edge, at different x positions.
    EXPECT_EQ(Frame().TabWindow(0)->geometry().bottom(), Frame().TabWindow(1)->geometry().bottom());
    EXPECT_NE(Frame().TabWindow(0)->x(), Frame().TabWindow(1)->x());
}

}  // namespace
}  // namespace orbisk::test
