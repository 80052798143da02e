/*
 * Drives the capture, print and quick format commands through the frame's own actions and judges
 * them by what they leave: files in the save folder, settings, status texts and which actions are
 * enabled. The tests start the frame, point the save folder at a directory of their own, open a
 * page and wait until it is ready before they trigger a command. A modal dialog blocks the
 * trigger, so whatever is to answer it is set up beforehand. CommandsWhileOneRuns goes further and
 * looks at the actions from inside a running command, through a timer and through DialogAnswers.
 */
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTimer>

#include "app/PageCommands.h"
#include "app/QuickFormatMenu.h"
#include "print/ImagePrinter.h"
#include "print/WebPagePrinter.h"
#include "settings/SettingsModel.h"
#include "support/FrameFixture.h"
#include "support/SettingsControls.h"

namespace orbisk::test {
namespace {

// The capture, print and format commands as the frame runs them, on the frame's current
// settings.
class ActivePageCommands : public FrameFixture {
protected:
    void SetUp() override {
        // The colon in the title must be replaced in file names, giving "Capture_ me", and the
        // height of 3000 tells a capture of the whole page from one of the visible part.
        server_.ServeHtml("/page.html", Page("Capture: me",
                                             "<div style=\"height:3000px;background:"
                                             "linear-gradient(red,blue)\">tall</div>"));
    }

    SettingsControls Settings() { return SettingsControls(*Frame().SettingsWindow()); }

    // Changes the save folder as the dialog would, without saving it.
    void SetSaveFolder(const QString& folder) {
        // A copy of all values is changed in one field and set again, so the other settings stay
        // as they are.
        settings::UserSettings values = Frame().Settings().Values();
        values.capture.folder = folder.toStdString();
        Frame().Settings().SetValues(values);
    }

    QStringList CheckedItems() {
        // The menu is never opened here, so its signal is emitted by hand to let it bring its
        // check marks up to date before they are read.
        emit Frame().Actions().formatMenu->aboutToShow();
        QStringList checked;
        for (QAction* item : Frame().Actions().formatMenu->actions()) {
            if (item->isChecked())
                checked << item->text();
        }
        return checked;
    }
};

TEST_F(ActivePageCommands, TheQuickFormatSwitchChecksAndSavesTheFormat) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    QStringList captions;
    for (QAction* item : Frame().Actions().formatMenu->actions())
        captions << item->text();
    EXPECT_EQ(captions, QStringList({"BMP保存に変更(&B)", "JPG保存に変更（&J)", "PNG保存に変更(&P)",
                                     "クリップボードにコピーに変更(&C)"}));
    EXPECT_EQ(CheckedItems(), QStringList{"PNG保存に変更(&P)"});

    Frame().Actions().formatMenu->Bmp()->trigger();
    // The one switch must show in the settings window, in the menu's check marks and in the file.
    EXPECT_TRUE(Settings().formatBmp->isChecked());
    EXPECT_FALSE(Settings().formatPng->isChecked());
    EXPECT_EQ(CheckedItems(), QStringList{"BMP保存に変更(&B)"});
    // A store of its own reads the file afresh, so the values must have been written and not
    // merely held by the frame.
    settings::SettingsStore file({}, IniPath());
    // Each default is the opposite of what is expected, so a missing key fails the check instead
    // of passing it.
    EXPECT_TRUE(file.ReadBool("Format", "bmp", false));
    EXPECT_FALSE(file.ReadBool("Format", "png", true));
    // A setting the switch does not concern is in the file as well.
    EXPECT_EQ(file.ReadString("SAVE_NAME", "FN", ""), "Orbisk");

    Frame().Actions().formatMenu->Clipboard()->trigger();
    EXPECT_EQ(CheckedItems(), QStringList{"クリップボードにコピーに変更(&C)"});
    EXPECT_TRUE(settings::SettingsStore({}, IniPath()).ReadBool("Format", "clip", false));
}

TEST_F(ActivePageCommands, CaptureWritesTheWholePageWhereTheSettingsSay) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_TRUE(WaitForTabCaption(0, "about:blank"));
    // The closing slash is needed, since file names are appended to the folder as they are.
    const QString folder = QString::fromStdString(dir_.File("shots")) + "/";
    QDir().mkpath(folder);
    SetSaveFolder(folder);

    // The blank tab captures nothing and says nothing.
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().capture->isEnabled(); }));
    // Triggering a disabled action does nothing, so without the wait above the empty folder would
    // prove nothing.
    Frame().Actions().capture->trigger();
    EXPECT_TRUE(QDir(folder).isEmpty());

    Frame().OpenAddress(server_.Url("/page.html"));
    ASSERT_TRUE(WaitForLoaded(Active(), "Capture: me"));
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().capture->isEnabled(); }));
    Frame().Actions().capture->trigger();
    const QImage png(folder + "Capture_ me.png");
    ASSERT_FALSE(png.isNull());
    EXPECT_GE(png.height(), 3000);
    // The PNG is written with a palette, not in full colour.
    EXPECT_EQ(png.format(), QImage::Format_Indexed8);

    // The next capture must follow the new format at once, with no restart or reload; being of the
    // same page, it has the same size as the PNG.
    Frame().Actions().formatMenu->Bmp()->trigger();
    ASSERT_TRUE(Frame().Actions().capture->isEnabled());
    Frame().Actions().capture->trigger();
    const QImage bmp(folder + "Capture_ me.bmp");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), png.size());
}

// A page still loading is captured as far as it has come, and the status line says it had not
// finished; for a page that has finished it says where the file went.
TEST_F(ActivePageCommands, CaptureOfAPageStillLoadingIsMadeAndSaysSo) {
    HttpServer::Response script("", "text/javascript");
    // Long enough for the page to stay busy through its whole case. The script is async, so the
    // page is parsed and shown without waiting for it.
    script.delayMs = 60000;
    server_.Serve("/slow.js", script);
    server_.ServeHtml("/loading.html", Page("Loading",
                                            "<div style=\"height:1500px\">tall</div>"
                                            "<script async src=\"/slow.js\"></script>"));
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    const QString folder = QString::fromStdString(dir_.File("shots")) + "/";
    QDir().mkpath(folder);
    SetSaveFolder(folder);

    const struct {
        const char* path;
        const char* title;
        bool loading;
        const char* status;  // after the save folder, for a file that was saved
    } cases[] = {
        {"/loading.html", "Loading", true, "ページの読み込みが終わらないままキャプチャしました。"},
        {"/page.html", "Capture: me", false, "Capture_ me.png に保存しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Frame().OpenAddress(server_.Url(c.path));
        BrowserWindow* window = Active();
        // The title is known before a page has finished, so this wait serves both cases.
        ASSERT_TRUE(WaitFor([&] { return window->Browser()->Title() == c.title; }));
        if (c.loading) {
            ASSERT_TRUE(server_.WaitForRequest("/slow.js"));
        } else {
            ASSERT_TRUE(WaitForLoaded(window, c.title));
        }
        // Makes sure that the case really is what it claims before the capture is taken.
        ASSERT_EQ(window->Browser()->Busy(), c.loading);
        // A marker, so that a status text left from earlier cannot pass for the capture's own.
        window->ShowStatusText("before");
        ASSERT_TRUE(WaitFor([&] { return Frame().Actions().capture->isEnabled(); }));
        Frame().Actions().capture->trigger();
        const QImage png(folder + QString(c.title).replace(':', '_') + ".png");
        ASSERT_FALSE(png.isNull());
        // The lower of the two pages' heights, 1500 and 3000, so that one check fits both.
        EXPECT_GE(png.height(), 1500);
        // The finished page's text is the full path, ending in "shots/Capture_ me.png", and then
        // the message. The loading page's text is the message alone, although its file is written
        // too.
        EXPECT_EQ(window->StatusText(),
                  (c.loading ? QString() : folder) + QString::fromUtf8(c.status));
    }
}

TEST_F(ActivePageCommands, PrintCommandsPrintTheActivePage) {
    ASSERT_NO_FATAL_FAILURE(StartFrame(server_.Url("/page.html")));
    ASSERT_TRUE(WaitForLoaded(Active(), "Capture: me"));

    // Each prints to the file its dialog offers in the save folder.
    const QString imageFolder = QString::fromStdString(dir_.File("image")) + "/";
    QDir().mkpath(imageFolder);
    SetSaveFolder(imageFolder);
    const QString imagePdf = imageFolder + "Capture_ me.pdf";
    WhenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    Frame().Actions().printAsImage->trigger();
    // Printing as an image has written its file by the time the trigger returns; for the web page
    // below the file is waited for.
    EXPECT_TRUE(QFileInfo(imagePdf).size() > 0);
    EXPECT_EQ(Active()->Browser()->Title(), "Capture: me");

    // Both jobs offer the same file name, so a second folder keeps the first PDF from passing for
    // the second.
    const QString webFolder = QString::fromStdString(dir_.File("web")) + "/";
    QDir().mkpath(webFolder);
    SetSaveFolder(webFolder);
    const QString webPdf = webFolder + "Capture_ me.pdf";
    WhenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    Frame().Actions().printAsWebPage->trigger();
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(webPdf).size() > 0; }));
}

// Answers every modal dialog as soon as it opens, as the user would, noting its class and which
// of the watched commands could be used while it was open.
class DialogAnswers {
public:
    DialogAnswers(std::function<QStringList()> usable, bool acceptPrinting)
        : usable_(std::move(usable)), acceptPrinting_(acceptPrinting) {}
    QStringList opened;
    // Grows together with opened: entry i tells what was usable while dialog i was open.
    QList<QStringList> usableMeanwhile;
    QString offeredFile;  // by the last print dialog

private:
    void Answer(QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        // A progress box asks nothing: the user lets it be.
        if (!dialog || qobject_cast<QProgressDialog*>(dialog))
            return;
        opened << dialog->metaObject()->className();
        // Sampled before the answer, while the command is still held up by the dialog.
        usableMeanwhile << usable_();
        // The object name of the file field in Qt's print dialog. A dialog without such a field
        // leaves the last offer in place.
        if (auto* file = dialog->findChild<QLineEdit*>("filename"))
            offeredFile = file->text();
        // Message boxes are confirmed, print dialogs as the case asks, and any other dialog is
        // rejected, so that none is left open to block the test.
        if (qobject_cast<QMessageBox*>(dialog) ||
            (acceptPrinting_ && qobject_cast<QPrintDialog*>(dialog)))
            dialog->accept();
        else
            dialog->reject();
    }

    std::function<QStringList()> usable_;
    bool acceptPrinting_;
    // Declared last, so that it is built after the members Answer uses and destroyed before them.
    DialogAnswerer answerer_{[this](QWidget* dialog) { Answer(dialog); }};
};

// While a capture or a print runs, waiting for the engine in nested event loops, none of the
// capture and print commands, nor the format switch the capture reads, can start; they come back
// however the command ends.
class CommandsWhileOneRuns : public ActivePageCommands {
protected:
    // The order is fixed, so lists of texts made from it can be compared directly.
    QList<QAction*> Watched() {
        const FrameActions& a = Frame().Actions();
        return {a.capture,
                a.printAsImage,
                a.printAsWebPage,
                a.formatMenu->Bmp(),
                a.formatMenu->Jpeg(),
                a.formatMenu->Png(),
                a.formatMenu->Clipboard()};
    }

    QStringList Usable() {
        QStringList usable;
        for (QAction* action : Watched()) {
            if (action->isEnabled())
                usable << action->text();
        }
        return usable;
    }
};

TEST_F(CommandsWhileOneRuns, TheCommandsAreHeldUntilItEnds) {
    struct Case {
        const char* name;
        // A pointer to a member, so the table can name an action before the frame that holds it
        // exists.
        decltype(&FrameActions::capture) command;
        const char* page;
        bool closeWindow;  // while the command waits for the engine
        bool acceptPrinting;
        // The classes of the dialogs in the order they must open; progress boxes are not counted.
        QStringList dialogs;
    };
    const Case cases[] = {
        {"capture", &FrameActions::capture, "/page.html", false, false, {}},
        {"capture of a window closed meanwhile",
         &FrameActions::capture,
         "/page.html",
         true,
         false,
         {"QMessageBox"}},
        {"print as image cancelled with no printer to print on",
         &FrameActions::printAsImage,
         "/page.html",
         false,
         false,
         {"QPrintDialog", "QMessageBox"}},
        {"print as web page of a page still loading",
         &FrameActions::printAsWebPage,
         "/loading.html",
         false,
         true,
         {"QPrintDialog"}},
        {"print as web page of a window closed while it loads",
         &FrameActions::printAsWebPage,
         "/loading.html",
         true,
         false,
         {}},
    };
    HttpServer::Response slowImage("GIF89a", "image/gif");
    // Keeps the page loading long enough for the command to start, and the window to be closed,
    // before it finishes.
    slowImage.delayMs = 3000;
    server_.Serve("/slow.gif", slowImage);
    server_.ServeHtml("/loading.html", Page("Loading", "<img src=\"/slow.gif\">"));
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_TRUE(WaitFor([&] { return Frame().Actions().capture->isEnabled(); }));
    const QString folder = QString::fromStdString(dir_.File("shots")) + "/";
    QDir().mkpath(folder);
    SetSaveFolder(folder);
    // Output goes to a PDF file, so the web page job needs no printer.
    Frame().Pages().WebPagePrinter().Printer().setOutputFormat(QPrinter::PdfFormat);
    Frame().Pages().WebPagePrinter().Printer().setOutputFileName(
        QString::fromStdString(dir_.File("web.pdf")));
    // The texts of all watched actions, enabled or not: what Usable() must return before and after
    // each command.
    QStringList all;
    for (QAction* action : Watched())
        all << action->text();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's count runs on through the cases and two of them load this image, so each
        // waits for a request beyond those already made.
        const int slowRequests = server_.RequestCount("/slow.gif");
        Frame().OpenAddress(server_.Url(c.page));
        if (QString(c.page) == "/loading.html") {
            ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/slow.gif") > slowRequests; }));
            ASSERT_TRUE(Active()->Browser()->Busy());
        } else {
            ASSERT_TRUE(WaitForLoaded(Active(), "Capture: me"));
        }
        // If a command were disabled already, finding it disabled during the run would prove
        // nothing.
        ASSERT_EQ(Usable(), all);

        DialogAnswers answers([this] { return Usable(); }, c.acceptPrinting);
        // If the timer did not fire before the trigger returned, this text would remain and fail
        // the comparison with the empty list.
        QStringList usableInside{"not sampled"};
        // Runs in the command's first nested wait for the engine; the commands started from here
        // must not run.
        QTimer::singleShot(0, [&] {
            usableInside = Usable();
            // Triggering a disabled action does nothing. If one did start, its dialogs would show
            // up as extra entries in answers.opened.
            for (QAction* command : {Frame().Actions().capture, Frame().Actions().printAsImage,
                                     Frame().Actions().printAsWebPage})
                command->trigger();
            if (c.closeWindow)
                Active()->close();
        });
        (Frame().Actions().*c.command)->trigger();

        EXPECT_EQ(usableInside, QStringList());
        // Checks both number and order: a print cancelled in its dialog must still bring the
        // message box after it, and a window closed while its page loads must bring no dialog.
        EXPECT_EQ(answers.opened, c.dialogs);
        for (const QStringList& usable : answers.usableMeanwhile)
            EXPECT_EQ(usable, QStringList());
        // Holds however the case ended, be it done, cancelled or with its window closed, so the
        // next case can start.
        EXPECT_EQ(Usable(), all) << "after it ended";
        if (c.command == &FrameActions::printAsImage) {
            EXPECT_EQ(answers.offeredFile, folder + "Capture_ me.pdf") << "in the save folder";
        }
    }
}

}  // namespace
}  // namespace orbisk::test
