// Both print commands of the window printed into PDF files through Qt's real print dialog, as a
// user does it: the file each job offers, and the PDF it writes as pdfinfo reads it.

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <optional>

#include "app/PageCommands.h"
#include "print/core/PrintTexts.h"
#include "settings/SettingsModel.h"
#include "support/FrameFixture.h"

namespace orbisk::test {
namespace {

// A field of pdfinfo's report ("Title", "Pages"), or "unreadable" when pdfinfo cannot read the
// file.
std::string PdfField(const QString& pdf, const QString& field) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "unreadable";
    const auto m =
        QRegularExpression("^" + field + R"(:[ \t]*(.*)$)", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).trimmed().toStdString() : std::string();
}

class PrintToPdf : public FrameFixture {
protected:
    void SetUp() override {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            GTEST_SKIP() << "a printer is installed here; the dialog would offer it first";
        server_.ServeHtml("/a.html", Page("Page A", "<p>first page</p>"));
        server_.ServeHtml("/b.html", Page("Page B: 二", "<p>second page</p>"));
        server_.ServeHtml("/long.html", Page("Long",
                                             "<div style=\"height:30000px;background:"
                                             "linear-gradient(red,blue)\">long</div>"));
    }

    void UseSaveFolder(const QString& folder) {
        QDir().mkpath(folder);
        settings::UserSettings values = Frame().Settings().Values();
        values.capture.folder = folder.toStdString();
        Frame().Settings().SetValues(values);
    }

    // Runs the command with the real dialog, confirmed as it comes; returns the file it offered.
    QString PrintOffering(QAction* command) {
        QString offered = "no dialog";
        WhenDialogOpens<QPrintDialog>([&](QPrintDialog* dialog) {
            if (auto* file = dialog->findChild<QLineEdit*>("filename"))
                offered = file->text();
            dialog->accept();
        });
        command->trigger();
        return offered;
    }
};

// Every job offers the save folder and its own page's title, never the last job's file, and its
// PDF is titled after the job: the page's address after "Orbisk - ".
TEST_F(PrintToPdf, EachJobOffersItsOwnPageInTheSaveFolder) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    const struct {
        const char* name;
        decltype(&FrameActions::printAsImage) command;
    } cases[] = {
        {"print as image", &FrameActions::printAsImage},
        {"print as web page", &FrameActions::printAsWebPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromStdString(dir_.File(c.name)) + "/";
        UseSaveFolder(folder);
        const struct {
            const char* path;
            const char* title;
            const char* file;
        } pages[] = {
            {"/a.html", "Page A", "Page A.pdf"},
            {"/b.html", "Page B: 二", "Page B_ 二.pdf"},
        };
        for (const auto& page : pages) {
            SCOPED_TRACE(page.path);
            Frame().OpenAddress(server_.Url(page.path));
            ASSERT_TRUE(WaitForLoaded(Active(), QString::fromUtf8(page.title)));
            ASSERT_TRUE(WaitFor([&] { return (Frame().Actions().*c.command)->isEnabled(); }));
            const QString pdf = folder + QString::fromUtf8(page.file);
            EXPECT_EQ(PrintOffering(Frame().Actions().*c.command).toStdString(), pdf.toStdString());
            ASSERT_TRUE(WaitFor([&] { return QFileInfo(pdf).size() > 0; }));
            EXPECT_EQ(PdfField(pdf, "Title"), "Orbisk - " + server_.Url(page.path).toStdString());
        }
        EXPECT_EQ(PdfField(folder + "Page A.pdf", "Title"),
                  "Orbisk - " + server_.Url("/a.html").toStdString())
            << "the first page's file is left as it was";
    }
}

// What the progress box of print as image shows, and whether it can be cancelled, as the user
// meets it: the first time it is seen, and after the printer setup dialog.
struct ProgressSeen {
    QString label;
    bool bar = false;
    QString cancel;
};

ProgressSeen Seen(QProgressDialog* box) {
    ProgressSeen seen{box->labelText(), false, QString()};
    const auto* bar = box->findChild<QProgressBar*>();
    seen.bar = bar && bar->isVisible();
    for (auto* button : box->findChildren<QPushButton*>()) {
        if (button->isVisible())
            seen.cancel = button->text();
    }
    return seen;
}

// The box says what the job does from the capture on, and its キャンセル ends the job in the
// capture as in the printing of its sheets: nothing is written, and the window says so.
TEST_F(PrintToPdf, TheProgressBoxSaysWhatItDoesAndCancelsInEveryPhase) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    const struct {
        const char* phase;
        bool printDialog;  // reached before the cancel
        int sheetsBeforeCancel;
    } cases[] = {
        {"capture", false, 0},
        {"printing", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        const QString folder = QString::fromStdString(dir_.File(c.phase)) + "/";
        UseSaveFolder(folder);
        Frame().OpenAddress(server_.Url("/long.html"));
        ASSERT_TRUE(WaitForLoaded(Active(), "Long"));
        ASSERT_TRUE(WaitFor([&] { return Frame().Actions().printAsImage->isEnabled(); }));

        std::optional<ProgressSeen> capturing, printing;
        QStringList printDialogs;
        const DialogAnswerer printer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                printDialogs << dialog->windowTitle();
                c.printDialog ? dialog->accept() : dialog->reject();
            }
        });
        WhenDialogOpens<QProgressDialog>([&](QProgressDialog* box) {
            capturing = Seen(box);
            if (!c.printDialog) {
                QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
                return;
            }
            // Seen again once the printer setup dialog is confirmed.
            WhenDialogOpens<QProgressDialog>(
                [&](QProgressDialog* again) {
                    auto* timer = new QTimer(again);
                    QObject::connect(timer, &QTimer::timeout, [&, again] {
                        if (again->value() >= c.sheetsBeforeCancel && !printing) {
                            printing = Seen(again);
                            again->cancel();
                        }
                    });
                    timer->start(1);
                },
                30000);
        });
        Frame().Actions().printAsImage->trigger();

        ASSERT_TRUE(capturing);
        EXPECT_TRUE(capturing->label.startsWith("ページをキャプチャしています"))
            << capturing->label.toStdString();
        EXPECT_TRUE(capturing->bar);
        EXPECT_EQ(capturing->cancel, "キャンセル");
        if (c.printDialog) {
            ASSERT_TRUE(printing);
            EXPECT_TRUE(printing->label.startsWith("印刷しています"))
                << printing->label.toStdString();
            EXPECT_TRUE(printing->bar);
            EXPECT_EQ(printing->cancel, "キャンセル");
        }
        EXPECT_EQ(printDialogs.size(), c.printDialog ? 1 : 0);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << "nothing written";
        EXPECT_EQ(Active()->StatusText().toStdString(), print::kPrintCancelledText);
        EXPECT_TRUE(Frame().Actions().printAsImage->isEnabled()) << "the next job can start";
    }
}

}  // namespace
}  // namespace orbisk::test
