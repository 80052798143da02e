#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineView>

#include "app/FrameToolbar.h"
#include "app/PageCommands.h"
#include "settings/SettingsModel.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

// Notes the addresses the desktop is asked to open, instead of opening a file manager.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls << url; }
};

// The capture command as a user meets it in the window: from its keys, with clicks and keys that
// come from the display while it runs, and what it says when it ends.
class CaptureInTheWindow : public FrameFixture {
protected:
    void SetUp() override {
        server_.ServeHtml("/page.html", Page("Capture: me",
                                             "<div style=\"height:3000px;background:"
                                             "linear-gradient(red,blue)\">tall</div>"));
        server_.ServeHtml("/other.html", Page("Other"));
    }

    // Starts on a page whose capture takes a while, its save folder made.
    void StartOnPage(int height) {
        server_.ServeHtml("/tall.html",
                          Page("Tall", "<div style=\"height:" + QByteArray::number(height) +
                                           "px;background:linear-gradient(red,blue)\">tall</div>"));
        ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/tall.html")));
        ASSERT_TRUE(WaitForLoaded(Active(), "Tall"));
        folder_ = QString::fromStdString(dir_.File("shots")) + "/";
        QDir().mkpath(folder_);
        settings::UserSettings values = Frame().Settings().Values();
        values.capture.folder = folder_.toStdString();
        Frame().Settings().SetValues(values);
        ASSERT_TRUE(WaitFor([&] { return Frame().Actions().capture->isEnabled(); }));
    }

    QStringList Saved() const { return QDir(folder_).entryList(QDir::Files); }

    // The middle of a toolbar button, on the screen.
    QPoint ButtonOnScreen(QAction* action) {
        QWidget* button = Frame().ToolBar()->widgetForAction(action);
        return button->mapToGlobal(button->rect().center());
    }

    // Input that comes from the display, as the user's does, rather than handed to a widget:
    // it reaches the program only when its event loop takes the user's input.
    static void FromTheDisplay(const QStringList& arguments) {
        QProcess::startDetached("xdotool", arguments);
    }
    static QStringList ClickAt(const QPoint& where, int clicks) {
        return {"mousemove",
                QString::number(where.x()),
                QString::number(where.y()),
                "click",
                "--repeat",
                QString::number(clicks),
                "--delay",
                "60",
                "1"};
    }

    void FocusPage() {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QWidget* input = Active()->Browser()->View()->focusProxy();
        ASSERT_NE(input, nullptr);
        input->setFocus();
        ASSERT_TRUE(WaitFor([&] { return input->hasFocus(); }));
    }

    QString folder_;
};

// Ctrl+Shift+S captures, Ctrl+Shift+P prints as image, from the page that has the keyboard; each
// command is one action, on its menu with its key and on the toolbar.
TEST_F(CaptureInTheWindow, CaptureAndPrintAsImageHaveKeysShownInTheirMenu) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(2000));
    const FrameActions& a = Frame().Actions();
    const struct {
        QAction* command;
        QKeySequence key;
    } commands[] = {{a.capture, QKeySequence("Ctrl+Shift+S")},
                    {a.printAsImage, QKeySequence("Ctrl+Shift+P")}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command->text().toStdString());
        EXPECT_EQ(c.command->shortcut(), c.key);
        EXPECT_TRUE(a.fileMenu->actions().contains(c.command));
        EXPECT_TRUE(Frame().ToolBar()->actions().contains(c.command));
    }

    // Print as image has no printer here, and ends with the message that says so.
    DialogAnswerer answerer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    int prints = 0;
    QObject::connect(a.printAsImage, &QAction::triggered, &Frame(), [&] { ++prints; });
    ASSERT_NO_FATAL_FAILURE(FocusPage());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Saved(), QStringList{"Tall.png"});
    EXPECT_EQ(prints, 0);
    ASSERT_NO_FATAL_FAILURE(FocusPage());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prints, 1);
}

// A double click on the capture button captures once: the second click comes while the first
// capture runs, and is not kept for when it has ended.
TEST_F(CaptureInTheWindow, ADoubleClickOnTheButtonCapturesOnce) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(20000));
    QStringList boxes;
    DialogAnswerer answerer([&](QWidget* dialog) {
        boxes << dialog->metaObject()->className();
        static_cast<QDialog*>(dialog)->reject();
    });
    int captures = 0;
    QObject::connect(Frame().Actions().capture, &QAction::triggered, &Frame(), [&] { ++captures; });
    FromTheDisplay(ClickAt(ButtonOnScreen(Frame().Actions().capture), 2));
    ASSERT_TRUE(WaitFor([&] { return !Saved().isEmpty(); }));
    // Long enough for a second click kept for later to have started a second capture.
    QTest::qWait(3000);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(Saved(), QStringList{"Tall.png"});
}

// Esc, and the stop button, end a capture while it draws the page: no file, the page as it was,
// and the status line of the captured window says so.
TEST_F(CaptureInTheWindow, EscapeAndStopEndACaptureAndWriteNothing) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(60000));
    QStringList boxes;
    DialogAnswerer answerer([&](QWidget* dialog) {
        boxes << dialog->metaObject()->className();
        static_cast<QDialog*>(dialog)->reject();
    });
    BrowserWindow* window = Active();
    const struct {
        const char* how;
        QStringList input;
    } ways[] = {{"Esc", {"key", "Escape"}},
                {"stop button", ClickAt(ButtonOnScreen(Frame().Actions().stop), 1)}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_NO_FATAL_FAILURE(FocusPage());
        bool sent = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sent && window->StatusText().contains("キャプチャしています... (2/")) {
                sent = true;
                FromTheDisplay(way.input);
            }
        });
        watch.start(20);
        Frame().Actions().capture->trigger();
        watch.stop();
        EXPECT_TRUE(sent);
        EXPECT_EQ(Saved(), QStringList());
        EXPECT_EQ(boxes, QStringList());
        EXPECT_EQ(window->StatusText(), "キャプチャを中止しました。ファイルは保存していません。");
        EXPECT_FALSE(window->OpenFolderButton()->isVisible());
        EXPECT_EQ(window->Browser()->View()->size(), window->Browser()->size());
        EXPECT_TRUE(Frame().Actions().capture->isEnabled());
    }
}

// The captured page opens a window while it is captured, and that window becomes the active one:
// the capture's progress and its end still belong to the captured window, which says where the
// file went and opens its folder on request.
TEST_F(CaptureInTheWindow, TheCapturedWindowTellsWhereTheFileWent) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(20000));
    BrowserWindow* captured = Active();
    QStringList progress;
    QTimer::singleShot(0, [&] { RunScript(captured, "window.open('/other.html')"); });
    BrowserWindow* opened = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (Active() != captured)
            opened = Active();
        if (opened)
            progress << opened->StatusText();
    });
    watch.start(10);
    Frame().Actions().capture->trigger();
    watch.stop();

    ASSERT_NE(opened, nullptr) << "the page opened no window during the capture";
    EXPECT_EQ(Saved(), QStringList{"Tall.png"});
    const QString path = folder_ + "Tall.png";
    EXPECT_EQ(captured->StatusText(), path + " に保存しました");
    for (const QString& text : progress)
        EXPECT_FALSE(text.contains("キャプチャ") || text.contains("保存")) << text.toStdString();
    EXPECT_FALSE(opened->StatusText().contains("保存")) << opened->StatusText().toStdString();
    EXPECT_FALSE(opened->OpenFolderButton()->isVisibleTo(opened));

    QToolButton* open = captured->OpenFolderButton();
    ASSERT_TRUE(open->isVisibleTo(captured));
    OpenedUrls desktop;
    open->click();
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(folder_).absolutePath())});

    // The notice stands until the window loads another page.
    captured->ShowStatusText("a link");
    captured->ShowStatusText(QString());
    EXPECT_EQ(captured->StatusText(), path + " に保存しました");
    captured->Browser()->Navigate(server_.Url("/other.html"));
    ASSERT_TRUE(WaitForLoaded(captured, "Other"));
    EXPECT_EQ(captured->StatusText(), QString());
    EXPECT_FALSE(open->isVisibleTo(captured));
}

}  // namespace
}  // namespace orbisk::test

#include "CaptureInTheWindowTest.moc"
