/*
 * Runs a CaptureCommand on real pages in a browser window and checks what a user would be left
 * with: the files, the clipboard, the dialogs shown, the status texts and the page's own styles.
 * The command reads its settings through a callback, so a test changes settings_ and calls Run
 * again on the same command. Dialogs are modal, so a test queues its answers before Run, and
 * afterwards compares the notes taken of what was shown. Many tests also compare the page before
 * and after, since a capture must leave it as it found it.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>

#include "CaptureFixture.h"
#include "browser/core/PageRules.h"
#include "capture/CaptureCommand.h"
#include "imaging/convert/ConvertCommand.h"
#include "support/LazyImagesPage.h"
#include "support/SmallTmpfs.h"

namespace orbisk::test {
namespace {

namespace fs = std::filesystem;
using capture::CaptureCommand;
using capture::CaptureFormat;
using capture::CaptureSettings;
using capture::NamingMode;

// Answers the modal dialogs the command opens, in order, and notes what each one said: a message
// box's text, or "dialog:" and the file a save dialog started at. A dialog nobody expected is
// noted and dismissed.
class DialogAnswers {
public:
    using Answer = std::function<void(QWidget*)>;

    DialogAnswers() = default;

    // Each queued answer serves one dialog, first in, first out. Queue it before the Run that
    // opens the dialog: a dialog that finds the queue empty is closed at once.
    void Then(Answer answer) { answers_.push_back(std::move(answer)); }
    const QStringList& Seen() const { return seen_; }
    // Clears the notes and also any answers left over, so that one table case cannot answer the
    // dialogs of the next.
    void Reset() {
        answers_.clear();
        seen_.clear();
    }

    // Makes an answer that clicks one standard button. The box must have that button, as button()
    // returns null for one it lacks. Any other kind of dialog fails the test but is still closed,
    // so that its modal loop ends.
    static Answer Press(QMessageBox::StandardButton button) {
        return [button](QWidget* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                box->button(button)->click();
            } else {
                ADD_FAILURE() << "expected a message box";
                dialog->close();
            }
        };
    }

    // Makes an answer for a save dialog: an empty path dismisses it, any other is entered as the
    // file name and accepted. The assertions leave only the answer itself, not the test that
    // queued it.
    static Answer Save(const QString& path) {
        return [path](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(files) << "expected a save dialog";
            if (path.isEmpty()) {
                files->reject();
            } else {
                // Typed into the name box, as a user would; selectFile() may be overtaken by
                // the dialog's own late filling of the box.
                auto* nameBox = files->findChild<QLineEdit*>("fileNameEdit");
                // The box is found by the object name that Qt's own widget dialog gives it; a
                // native platform dialog would have no such child.
                ASSERT_TRUE(nameBox);
                nameBox->setText(path);
                // accept() is protected in QFileDialog but public in QDialog. The call through the
                // base is virtual, so the file dialog's own version still runs.
                static_cast<QDialog*>(files)->accept();
            }
        };
    }

private:
    // Notes the dialog before answering it, because the answer closes it. What is noted is
    // therefore what the dialog first showed, such as the proposed file rather than the one typed
    // in.
    void Handle(QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen_ << box->text();
        } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            seen_ << "dialog:" + files->selectedFiles().value(0);
        }
        // The extra entry makes a later comparison with Seen() fail, and closing the dialog lets
        // the command go on instead of waiting for a user.
        if (answers_.empty()) {
            seen_ << "(unexpected)";
            dialog->close();
            return;
        }
        // Copied and taken off the queue before it is called: pop_front() destroys the stored one,
        // and a dialog that opens while this answer runs must get the next.
        const Answer answer = answers_.front();
        answers_.pop_front();
        answer(dialog);
    }

    std::deque<Answer> answers_;
    QStringList seen_;
    // Declared last, so the queue and the notes exist before Handle can be called and outlive the
    // answerer. The callback holds this, so the object must stay where it was made.
    DialogAnswerer answerer_{[this](QWidget* dialog) { Handle(dialog); }};
};

class CaptureCommandTest : public CaptureFixture {
protected:
    void SetUp() override {
        // A failed ASSERT only returns from the function it stands in; without this wrapper the
        // set-up would go on with a window that never appeared.
        ASSERT_NO_FATAL_FAILURE(CaptureFixture::SetUp());
        // The trailing slash matters, as the command puts the folder and the file name together
        // without adding one.
        folder_ = QString::fromStdString(dir_.Path().string()) + "/";
        settings_ = {NamingMode::Site, "Orbisk", folder_.toStdString(), CaptureFormat::Bmp};
        ASSERT_NO_FATAL_FAILURE(
            Load("/shot.html",
                 HtmlPage("Shot",
                          "<div style=\"width:500px;height:1500px;background:linear-gradient(#f00,"
                          "#00f)\">テキスト text</div>")));
        // The height is the 1,500 pixels of the div plus the body's default margins of 8 above and
        // 8 below.
        pageSize_ = QSize(Script("innerWidth").toInt(), 1516);
        QObject::connect(&command_, &CaptureCommand::StatusText,
                         [this](const QString& text) { status_ << text; });
    }

    void Run(const QString& title, bool blank = false) {
        command_.Run({&Browser(), title, Browser().Url(), blank});
    }

    QStringList Files() const {
        return QDir(folder_).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Joins the inline styles of the body and the root element with the scroll position. Tests
    // take it before and after a capture: equal strings mean these were put back.
    QString BodyStyle() {
        return Script(
                   "document.body.style.cssText + '|' + "
                   "document.documentElement.style.cssText + '|' + scrollY")
            .toString();
    }

    QString folder_;
    CaptureSettings settings_;
    // The callback returns settings_ as it is at the time of the call, so changes made between
    // runs take effect without a new command.
    CaptureCommand command_{nullptr, [this] { return settings_; }};
    DialogAnswers dialogs_;
    QStringList status_;
    QSize pageSize_;
};

// The slash, the colon and the question mark of the title each become an underscore: "a/b:c?"
// gives "a_b_c_".
TEST_F(CaptureCommandTest, WritesEachFormatNamedAfterTheSanitisedTitle) {
    const QString restored = BodyStyle();
    const struct {
        CaptureFormat format;
        const char* file;
        const char* magic;
    } cases[] = {
        {CaptureFormat::Bmp, "a_b_c_.bmp", "BM"},
        {CaptureFormat::Jpeg, "a_b_c_.jpg", "\xFF\xD8\xFF"},
        {CaptureFormat::Png, "a_b_c_.png", "\x89PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        settings_.format = c.format;
        Run("a/b:c?");
        const QString path = folder_ + c.file;
        ASSERT_TRUE(QFileInfo::exists(path)) << Files().join(",").toStdString();
        EXPECT_TRUE(ReadBytes(path.toStdString()).starts_with(c.magic));
        const QImage written(path);
        EXPECT_EQ(written.size(), pageSize_);
        EXPECT_EQ(BodyStyle(), restored);
    }
    EXPECT_EQ(Files().size(), 3);
    EXPECT_TRUE(dialogs_.Seen().isEmpty()) << dialogs_.Seen().join("|").toStdString();
    ASSERT_FALSE(status_.isEmpty());
    // The captures did report progress, and the last text is empty, so the status line is cleared
    // at the end.
    EXPECT_TRUE(status_.last().isEmpty());
    // The BMP keeps the capture's 32 bits per pixel.
    EXPECT_EQ(uint8_t(ReadBytes((folder_ + "a_b_c_.bmp").toStdString())[28]), 32);
}

// A PNG file without its tIME chunk (length, type, seven data bytes, CRC).
std::string WithoutTimeChunk(std::string png) {
    // The match is at the type, four bytes after the chunk's start, so the erasure begins at type
    // - 4 and covers 19 bytes. With the type at 37, bytes 33 to 51 go. The check for at least 4
    // keeps the unsigned subtraction from wrapping, and a file without the chunk comes back
    // unchanged.
    const auto type = png.find("tIME");
    if (type != std::string::npos && type >= 4)
        png.erase(type - 4, 4 + 4 + 7 + 4);
    return png;
}

TEST_F(CaptureCommandTest, PngPassesPngcheckAndMatchesTheConversionOfTheBmp) {
    settings_.format = CaptureFormat::Bmp;
    Run("same");
    settings_.format = CaptureFormat::Png;
    Run("same");
    const std::string bmp = (folder_ + "same.bmp").toStdString();
    const std::string png = (folder_ + "same.png").toStdString();
    // Needs the pngcheck tool on the path: if the shell cannot find it, the status is not 0 and
    // the test fails as for a bad file.
    EXPECT_EQ(std::system(("pngcheck -q '" + png + "'").c_str()), 0);
    std::ostringstream out, err;
    // The window's PNG is the conversion's of 256 colours.
    ASSERT_EQ(
        imaging::RunConvertCommand({bmp, dir_.File("converted.png"), "--colors", "256"}, out, err),
        0)
        << err.str();
    // Written a moment apart, the two files differ only in their time stamps.
    EXPECT_EQ(WithoutTimeChunk(ReadBytes(png)),
              WithoutTimeChunk(ReadBytes(dir_.File("converted.png"))));
}

TEST_F(CaptureCommandTest, ClipboardGetsTheImageAndNoFileIsMade) {
    settings_.format = CaptureFormat::Clipboard;
    // A known text first, so that an image left by an earlier copy cannot pass for this one.
    QApplication::clipboard()->setText("before");
    Run("Shot");
    EXPECT_EQ(QApplication::clipboard()->image().size(), pageSize_);
    EXPECT_TRUE(Files().isEmpty());

    // Asking for the name comes first; dismissing the dialog copies nothing.
    settings_.naming = NamingMode::AskEachTime;
    QApplication::clipboard()->setText("before");
    dialogs_.Then(DialogAnswers::Save({}));
    Run("Shot");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    // The proposed name carries no extension, as there is no file format to take one from.
    EXPECT_EQ(dialogs_.Seen(), QStringList{"dialog:" + folder_ + "Shot"});
}

TEST_F(CaptureCommandTest, NothingIsWrittenWithoutANameOrAFormat) {
    const QString restored = BodyStyle();
    const QString noName = "ファイル名が指定されていません";
    // The seen column lists the dialogs in the order they must appear. Without a format the
    // command ends silently. When a name is asked for and the title is empty, the dialog starts at
    // the folder itself, and dismissing it also brings up the message about the missing name.
    const struct {
        const char* label;
        NamingMode naming;
        CaptureFormat format;
        QString title;
        QString dialogAnswer;  // empty: dismissed
        QStringList seen;
    } cases[] = {
        {"empty title", NamingMode::Site, CaptureFormat::Bmp, "", {}, {noName}},
        {"no naming mode", NamingMode::None, CaptureFormat::Png, "t", {}, {noName}},
        {"no format", NamingMode::Site, CaptureFormat::None, "t", {}, {}},
        {"dialog dismissed",
         NamingMode::AskEachTime,
         CaptureFormat::Png,
         "t",
         {},
         {"dialog:" + folder_ + "t"}},
        {"dialog dismissed, empty title",
         NamingMode::AskEachTime,
         CaptureFormat::Png,
         "",
         {},
         {"dialog:" + QDir(folder_).absolutePath(), noName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DialogAnswers& dialogs = dialogs_;
        dialogs.Reset();
        settings_.naming = c.naming;
        settings_.format = c.format;
        // Queued ahead of the button presses, because the save dialog opens before any message
        // box.
        if (c.naming == NamingMode::AskEachTime) {
            dialogs.Then(DialogAnswers::Save(c.dialogAnswer));
        }
        // One press for each expected message box: the comparison counts as 1 when a save dialog
        // takes one of the entries. The last case expects two dialogs, one of them the save
        // dialog, so one press is queued.
        for (int i = 0; i < c.seen.size() - (c.naming == NamingMode::AskEachTime); ++i) {
            dialogs.Then(DialogAnswers::Press(QMessageBox::Ok));
        }
        Run(c.title);
        EXPECT_EQ(dialogs.Seen(), c.seen);
        EXPECT_TRUE(Files().isEmpty());
        EXPECT_EQ(BodyStyle(), restored);
    }
}

TEST_F(CaptureCommandTest, NamesFromTheDialogTheFolderAndTheClock) {
    settings_.format = CaptureFormat::Png;
    settings_.naming = NamingMode::AskEachTime;
    dialogs_.Then(DialogAnswers::Save(folder_ + "page.png"));
    Run("a:b");
    EXPECT_EQ(dialogs_.Seen(), QStringList{"dialog:" + folder_ + "a_b"});
    // The format's extension is added to whatever name was given, even one that already ends in
    // it.
    EXPECT_EQ(Files(), QStringList{"page.png.png"});

    // The folder is used as typed: without a trailing separator it is glued to the name.
    settings_.naming = NamingMode::Site;
    settings_.format = CaptureFormat::Bmp;
    settings_.folder = (folder_ + "out").toStdString();
    Run("title");
    EXPECT_TRUE(QFileInfo::exists(folder_ + "outtitle.bmp"));

    settings_.naming = NamingMode::FixedPrefix;
    settings_.folder = folder_.toStdString();
    settings_.prefix = "キャプ";
    Run("ignored");
    // The title plays no part here: the name is the prefix, eight digits, a hyphen and six digits.
    // The digits change with the time, so the test matches a pattern.
    const QStringList fixed = Files().filter(QRegularExpression("^キャプ\\d{8}-\\d{6}\\.bmp$"));
    EXPECT_EQ(fixed.size(), 1) << Files().join(",").toStdString();
}

TEST_F(CaptureCommandTest, AsksBeforeOverwriting) {
    const std::string path = (folder_ + "t.bmp").toStdString();
    WriteBytes(path, "old");
    const QString question = folder_ + "t.bmpがすでにあります。上書きしますか？";

    dialogs_.Then(DialogAnswers::Press(QMessageBox::Cancel));
    Run("t");
    // Cancel must leave the old bytes untouched, so the question has to come before the file is
    // opened for writing.
    EXPECT_EQ(ReadBytes(path), "old");

    dialogs_.Then(DialogAnswers::Press(QMessageBox::Ok));
    Run("t");
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), pageSize_);
    // The notes were not reset between the runs, so the same question appears once for each.
    EXPECT_EQ(dialogs_.Seen(), (QStringList{question, question}));
    EXPECT_EQ(Files(), QStringList{"t.bmp"});
}

// A folder that cannot take the file is told before the page is captured, in Japanese.
TEST_F(CaptureCommandTest, ASaveFolderThatCannotTakeTheFileIsToldBeforeTheCapture) {
    const QString restored = BodyStyle();
    // A plain file, so that the second case names something that exists but is not a folder.
    WriteBytes(dir_.File("file"), "x");
    const struct {
        QString folder;
        QString reason;
    } cases[] = {
        {folder_ + "missing/", "フォルダがありません"},
        {folder_ + "file/", "フォルダではありません"},
    };
    for (const auto& c : cases) {
        settings_.folder = c.folder.toStdString();
        for (const CaptureFormat format :
             {CaptureFormat::Bmp, CaptureFormat::Jpeg, CaptureFormat::Png}) {
            SCOPED_TRACE(c.folder.toStdString() + " " + std::to_string(int(format)));
            settings_.format = format;
            dialogs_.Reset();
            // Cleared for each run, so that the check for no status texts speaks of this run
            // alone.
            status_.clear();
            dialogs_.Then(DialogAnswers::Press(QMessageBox::Ok));
            Run("t");
            EXPECT_EQ(dialogs_.Seen(), QStringList{"保存先のフォルダ " + c.folder +
                                                   " に保存できません。\n" + c.reason});
            // Nothing was captured: the page was never drawn.
            EXPECT_TRUE(status_.isEmpty()) << status_.join("|").toStdString();
        }
    }
    EXPECT_EQ(Files(), QStringList{"file"});
    EXPECT_EQ(BodyStyle(), restored);

    // Neither the clipboard nor a name asked for needs the folder.
    settings_.format = CaptureFormat::Clipboard;
    // The folder setting still names the plain file of the last case, so a check of the folder
    // would show a message box here.
    dialogs_.Reset();
    Run("t");
    EXPECT_TRUE(dialogs_.Seen().isEmpty()) << dialogs_.Seen().join("|").toStdString();
    EXPECT_EQ(QApplication::clipboard()->image().size(), pageSize_);
}

// A write the system refuses once the page is captured names the file and the system's reason,
// in Japanese.
TEST_F(CaptureCommandTest, FailedSaveNamesTheFileAndTheReasonAndLeavesNothing) {
    // Far too small for the picture: at 1,000 pixels wide, a single row of a 32-bit BMP already
    // takes 4,000 bytes. Where the disk cannot be set up, the test is skipped rather than failed.
    const SmallTmpfs disk("4k");
    if (!disk.Error().empty()) {
        GTEST_SKIP() << disk.Error();
    }
    const QString restored = BodyStyle();
    const QString folder = QString::fromStdString(disk.Path().string()) + "/";
    settings_.folder = folder.toStdString();
    for (const CaptureFormat format :
         {CaptureFormat::Bmp, CaptureFormat::Jpeg, CaptureFormat::Png}) {
        settings_.format = format;
        dialogs_.Then(DialogAnswers::Press(QMessageBox::Ok));
        Run("t");
    }
    // The notes build up over the three runs, so the list also proves one message for each format,
    // in the order tried.
    EXPECT_EQ(dialogs_.Seen(),
              (QStringList{
                  folder + "t.bmp を保存できませんでした。\nディスクの空きが足りません",
                  folder + "t.jpg を保存できませんでした。\nディスクの空きが足りません",
                  folder + "t.png を保存できませんでした。\nディスクの空きが足りません",
              }));
    // Looks at every entry, hidden ones included, so a partly written file under a temporary name
    // would be found too.
    EXPECT_TRUE(std::filesystem::is_empty(disk.Path()));
    EXPECT_EQ(BodyStyle(), restored);
}

// The page is 70,000 pixels tall, with the body's margin removed, against a limit of 65,500 that
// the message must state.
TEST_F(CaptureCommandTest, JpegTallerThanItsLimitIsRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(
        Load("/tall.html", HtmlPage("Tall", "<div style=\"height:70000px;background:#0a0\"></div>",
                                    "<style>body{margin:0}</style>")));
    settings_.format = CaptureFormat::Jpeg;
    dialogs_.Then(DialogAnswers::Press(QMessageBox::Ok));
    Run("tall");
    ASSERT_EQ(dialogs_.Seen().size(), 1);
    EXPECT_TRUE(dialogs_.Seen()[0].contains("65,500")) << dialogs_.Seen()[0].toStdString();
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(CaptureCommandTest, ImageThatNeverArrivesLeavesAHoleAndAWarning) {
    using Lazy = LazyImagesPage;
    const int stuck = 7;
    Lazy::Serve(server_, "/stuck.html", "/stuck", stuck, 60000);
    // Open rather than Load, as the line above has already put the page on the server.
    ASSERT_NO_FATAL_FAILURE(Open("/stuck.html"));
    // Taken before the capture and compared at the end: whatever the capture does to get lazy
    // images loaded, their loading attributes must read the same afterwards.
    const QString before = Script(Lazy::kLoadingAttributes).toString();
    Run("stuck");
    const QImage written(folder_ + "stuck.bmp");
    ASSERT_FALSE(written.isNull()) << Files().join(",").toStdString();
    for (int i = 0; i <= Lazy::kFrame; ++i) {
        const QRgb seen = written.pixel(Lazy::Middle(i));
        // Checks both ways at once: each image that arrived shows its own colour at its middle,
        // and the stuck one does not.
        EXPECT_EQ(seen == Lazy::Colour(i), i != stuck) << "image " << i;
    }
    ASSERT_FALSE(status_.isEmpty());
    EXPECT_EQ(status_.last().toStdString(),
              "画像 18 個のうち 1 個が読み込まれないままキャプチャしました。");
    EXPECT_EQ(Script(Lazy::kLoadingAttributes).toString(), before);
    EXPECT_TRUE(dialogs_.Seen().isEmpty()) << dialogs_.Seen().join("|").toStdString();
}

TEST_F(CaptureCommandTest, BlankTabCapturesNothingAndSaysNothing) {
    settings_.naming = NamingMode::AskEachTime;
    // Made before the navigation, so that the signal cannot come before anyone listens. The
    // fixture's Open is of no use here, as it turns its path into an address on the test server.
    QSignalSpy loaded(Browser().Page(), &QWebEnginePage::loadFinished);
    Browser().Navigate("about:blank");
    ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0; }, 30000));
    // The tab's caption is what makes it a blank tab, as the window tells it; a page that could
    // be captured would ask for its file's name.
    const QString caption = Browser().Title();
    // Were the caption anything else, the tab would not count as blank and the checks below would
    // be testing another case.
    ASSERT_EQ(caption, "about:blank");
    Run(caption, browser::IsBlankTabCaption(caption.toStdString()));
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(dialogs_.Seen().isEmpty());
    EXPECT_TRUE(status_.isEmpty());
}

}  // namespace
}  // namespace orbisk::test
