// Prints pages of a real browser control through Qt's print dialog into PDF files and checks the
// engine's layout with the header and footer drawn on every sheet.

#include "print/WebPagePrinter.h"

#include <QBuffer>
#include <QDate>
#include <QPrintDialog>
#include <QWebEngineProfile>

#include "PrintTestSupport.h"
#include "browser/BrowserView.h"
#include "support/GuiTest.h"
#include "support/HttpServer.h"

namespace orbisk::print {
namespace {

using test::WaitFor;
using test::WhenDialogOpens;

// Prints served pages from a BrowserView through WebPagePrinter and measures the resulting PDF in
// points. SetUp serves a long text page and a lone image and opens the browser; each test then
// calls UsePdf to prepare the device, Load to start the page, and Print. Load returns while the
// page may still be loading, which leaves the waiting to Print. The answer to the print dialog
// must be registered before Print, which does not return while the dialog is open. The text page
// has 160 numbered paragraphs, enough for at least three A4 sheets.
QByteArray LongPage() {
    QByteArray body;
    for (int i = 1; i <= 160; ++i) {
        body += "<p>Line" + QByteArray::number(i) + " of the page</p>";
    }
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>WebPrintTitle</title>"
           "</head><body>" +
           body + "</body></html>";
}

QByteArray Png() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The buffer has no file name to take a format from, so it is named here.
    image.save(&buffer, "PNG");
    return data;
}

class WebPagePrinterTest : public testing::Test {
protected:
    void SetUp() override {
        server_.ServeHtml("/long.html", LongPage());
        // The content type makes the engine show the picture as a document of its own and not as
        // part of an HTML page.
        server_.Serve("/image.png", HttpServer::Response(Png(), "image/png"));
        web_ = new BrowserView(&profile_, "about:blank", &window_);
        window_.resize(900, 700);
        web_->resize(900, 700);
        window_.show();
    }
    // Deleted here, while the profile it was created with and its parent window still exist.
    // Deleting a child also removes it from its parent, so window_ does not delete it a second
    // time.
    void TearDown() override { delete web_; }

    // Call under ASSERT_NO_FATAL_FAILURE: a page that never starts loading ends the test.
    void Load(const QString& path) {
        web_->Navigate(server_.Url(path));
        // A short page can finish loading between two polls and never be seen busy, so having
        // reached the address counts as well.
        ASSERT_TRUE(WaitFor([&] { return web_->Busy(); }, 5000) ||
                    web_->Url() == server_.Url(path));
    }

    // The PDF file the dialog offers for the long page in a save folder of the test's own; the
    // printer's file, as a last job would leave it, is not offered.
    fs::path UsePdf(const std::string& name) {
        const fs::path folder = OutputDir("web_page_printer/" + name);
        const fs::path pdf = folder / "WebPrintTitle.pdf";
        fs::remove(pdf);
        printer_.SetSaveFolder([folder] { return QString::fromStdString(folder.string()); });
        printer_.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer_.Printer().setOutputFileName(
            QString::fromStdString((OutputDir("web_page_printer") / "Last.pdf").string()));
        printer_.Printer().setPageSize(QPageSize(QPageSize::A4));
        printer_.Printer().setPageMargins(QMarginsF(15, 19.05, 15, 19.05), QPageLayout::Millimeter);
        return pdf;
    }

    HttpServer server_;
    QWebEngineProfile profile_;
    QWidget window_;
    BrowserView* web_ = nullptr;
    WebPagePrinter printer_;
};

TEST_F(WebPagePrinterTest, EngineLayoutWithHeaderAndFooterOnEverySheet) {
    const fs::path pdf = UsePdf("LongPage");
    ASSERT_NO_FATAL_FAILURE(Load("/long.html"));  // still loading: the command waits for it
    bool dialogShown = false;
    WhenDialogOpens<QPrintDialog>([&](QPrintDialog* dialog) {
        dialogShown = true;
        EXPECT_FALSE(web_->Busy()) << "the dialog comes after the page has loaded";
        dialog->accept();
    });
    ASSERT_EQ(printer_.Print(*web_, &window_), WebPagePrinter::Outcome::Printed);
    EXPECT_TRUE(dialogShown);

    const int sheets = PdfSheetCount(pdf);
    ASSERT_GE(sheets, 3) << "160 paragraphs";
    const QSizeF paper = PdfSheetSize(pdf);
    const double mm = 72 / 25.4;
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        SCOPED_TRACE(testing::Message() << "sheet " << sheet);
        const std::vector<Word> words = Words(pdf, sheet);
        const auto title = FindWord(words, "WebPrintTitle");
        const auto page = FindWord(words, "ページ");
        const auto date = FindWord(words, today);
        std::optional<Word> address;
        for (const Word& w : words) {
            // Matched by its beginning because the served address is not a fixed text; the first
            // such word is kept, being where the address starts.
            if (w.text.startsWith("http://") && !address) {
                address = w;
            }
        }
        ASSERT_TRUE(title && page && date && address);
        // Header in the top margin, footer in the bottom one, each from margin to margin.
        EXPECT_LT(title->yMax, 19.05 * mm);
        EXPECT_LT(page->yMax, 19.05 * mm);
        EXPECT_GT(address->yMin, paper.height() - 19.05 * mm);
        EXPECT_GT(date->yMin, paper.height() - 19.05 * mm);
        EXPECT_NEAR(title->xMin, 15 * mm, 2);
        EXPECT_NEAR(address->xMin, 15 * mm, 2);
        // The page word closes the counter, so its right edge is the one that meets the margin.
        EXPECT_NEAR(page->xMax, paper.width() - 15 * mm, 2);
        EXPECT_NEAR(date->xMax, paper.width() - 15 * mm, 2);
        // The engine's page, drawn as an image, lies between them: ink inside the margins only.
        const QImage raster = Rasterise(pdf, sheet, 72);
        ASSERT_FALSE(raster.isNull());
        // Each starts at the far end from where ink would put it. On a sheet without ink the first
        // two stay there and fail the checks for full sheets.
        int inkTop = raster.height(), inkBottom = -1, inkLeft = raster.width();
        for (int y = static_cast<int>(19.05 * mm) + 1; y < raster.height() - 19.05 * mm - 1; ++y) {
            for (int x = 0; x < raster.width(); ++x) {
                if (qGray(raster.pixel(x, y)) < 128) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                    inkLeft = std::min(inkLeft, x);
                }
            }
        }
        // The last sheet may end anywhere, so only the sheets before it must be filled: on A4 from
        // above 84 points to below 728.
        if (sheet < sheets) {
            EXPECT_LT(inkTop, 19.05 * mm + 30) << "text from the top of the content area";
            EXPECT_GT(inkBottom, paper.height() - 19.05 * mm - 60) << "down to its bottom";
        }
        EXPECT_GE(inkLeft, 15 * mm);
        // Nothing but the lines of text between the margins: no frame around the content.
        int greyEdge = 0;
        for (int x = 0; x < raster.width(); ++x) {
            // Two pixels below the top margin, a frame or a grey backdrop would darken nearly the
            // whole row, while the tips of some letters touch only a little of it; a quarter of
            // the width separates the two.
            const int g = qGray(raster.pixel(x, static_cast<int>(19.05 * mm) + 2));
            greyEdge += g < 250 ? 1 : 0;
        }
        EXPECT_LT(greyEdge, raster.width() / 4);
    }
}

TEST_F(WebPagePrinterTest, CancelPrintsNothing) {
    const fs::path pdf = UsePdf("Cancelled");
    ASSERT_NO_FATAL_FAILURE(Load("/long.html"));
    WhenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(printer_.Print(*web_, &window_), WebPagePrinter::Outcome::Cancelled);
    // UsePdf removed an earlier file, so one found here would have been written by the cancelled
    // job.
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(WebPagePrinterTest, ImageShownAloneIsNotPrinted) {
    const fs::path pdf = UsePdf("Image");
    ASSERT_NO_FATAL_FAILURE(Load("/image.png"));
    // No dialog answer is registered, so the refusal has to come before the print dialog opens; a
    // dialog here would be left waiting.
    EXPECT_EQ(printer_.Print(*web_, &window_), WebPagePrinter::Outcome::NotHtml);
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace orbisk::print
