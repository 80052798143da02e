// Both print commands of the window printed into PDF files through Qt's real print dialog, as a
// user does it: the file each job offers, and the PDF it writes as pdfinfo reads it.

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>

#include "app/PageCommands.h"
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
        QAction* FrameActions::*command;
    } cases[] = {
        {"print as image", &FrameActions::printAsImage},
        {"print as web page", &FrameActions::printAsWebPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromStdString(dir_.File(c.name)) + "/";
        QDir().mkpath(folder);
        settings::UserSettings values = Frame().Settings().Values();
        values.capture.folder = folder.toStdString();
        Frame().Settings().SetValues(values);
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

}  // namespace
}  // namespace orbisk::test
