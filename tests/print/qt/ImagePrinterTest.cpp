// Prints page images through the real printer object into PDF files, and checks the sheets as
// pdftotext and pdftoppm see them: sheet counts, header and footer texts where the template puts
// them, the right slice of the page on each sheet, paper geometry, sharpening, the real printer
// setup dialog, failures and a long job cancelled from its progress dialog.

#include "print/ImagePrinter.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <QWebEngineView>

#include <fstream>
#include <iterator>

#include "PrintTestSupport.h"
#include "support/GuiTest.h"
#include "support/HttpServer.h"

namespace orbisk::print {
namespace {

using imaging::Bitmap;
using test::DialogAnswerer;
using test::WaitFor;
using test::WhenDialogOpens;

// The A4 template is 794 by 1123 layout pixels and its body gives up 72 across and 105 down, which
// leaves 722 by 1018. A page image exactly this wide fills the body one pixel to one, and each
// 1018 rows of it take one sheet.
constexpr int kCW = 722;  // A4 portrait
constexpr int kCH = 1018;
// Channels only, with no alpha: comparisons go by red, green and blue or mask with 0xFFFFFF. The
// page builders cycle through the four colours with band % 4.
constexpr QRgb kBands[] = {0xE04040, 0x40A040, 0x4060E0, 0xE0A020};
const char* const kTitle = "PrintTitle";
const char* const kAddress = "http://127.0.0.1/print.html";
// SetUp hands this to the printer as today's date, so the date looked for on the sheets does not
// depend on the day the tests run.
const char* const kToday = "2026/12/14";

// Paints the half-open rectangle, left and top included, right and bottom not. It is clipped to
// the bitmap, so callers may pass a band that runs past the last row. Each pixel is written as
// three bytes, blue first, so the bitmap must be 24-bit.
void Fill(Bitmap& b, int left, int top, int right, int bottom, QRgb c) {
    for (int y = std::max(top, 0); y < std::min(bottom, b.Height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, b.Width()); ++x) {
            uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = qBlue(c);
            p[1] = qGreen(c);
            p[2] = qRed(c);
        }
    }
}

// A page as wide as the content area: one colour band per sheet, each with a black marker whose
// column tells the sheet.
Bitmap BandedPage(int rows) {
    Bitmap page(kCW, rows, 24);
    // Runs once per started band: 2037 rows give bands at 0, 1018 and 2036, the last one a single
    // row high.
    for (int band = 0; band * kCH < rows; ++band) {
        Fill(page, 0, band * kCH, kCW, (band + 1) * kCH, kBands[band % 4]);
        // A 40 by 40 square on rows 100 to 139 of the band, starting at column 100, 140, 180 and
        // so on. In a band of 100 rows or fewer it lies wholly below the bitmap and Fill draws
        // nothing.
        Fill(page, 100 + 40 * band, band * kCH + 100, 140 + 40 * band, band * kCH + 140, 0);
    }
    return page;
}

// The same page served over HTTP: the bands and markers as elements.
QByteArray BandedHtml(int rows) {
    QByteArray body;
    for (int band = 0; band * kCH < rows; ++band) {
        // The last band is cut to what is left, so that the document is exactly rows high: with
        // 2037 rows, the third band gets 2037 - 2036 = 1 pixel.
        const int height = std::min(kCH, rows - band * kCH);
        // The colour is written as six hex digits padded with zeros, as CSS needs them.
        body += QString(
                    "<div style=\"position:relative;height:%1px;background:#%2\">"
                    "<div style=\"position:absolute;left:%3px;top:100px;width:40px;"
                    "height:40px;background:#000\"></div></div>")
                    .arg(height)
                    .arg(kBands[band % 4] & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(100 + 40 * band)
                    .toUtf8();
    }
    // Without margins a CSS pixel falls on the same column and row as in BandedPage. The hidden
    // overflow matters when the last band is short: its marker still hangs 100 pixels below the
    // band's top and could otherwise bring up scrollbars, which would narrow the page.
    return "<!doctype html><html><head><style>html,body{margin:0;overflow:hidden}</style>"
           "</head><body>" +
           body + "</body></html>";
}

// Each channel must differ by less than the tolerance, which leaves room for the small colour
// shifts of printing and rasterising.
bool Near(QRgb p, QRgb c, int tolerance = 24) {
    return std::abs(qRed(p) - qRed(c)) < tolerance && std::abs(qGreen(p) - qGreen(c)) < tolerance &&
           std::abs(qBlue(p) - qBlue(c)) < tolerance;
}

// The sum of the channel differences, for asking which of two colours a blended pixel is closer to
// when Near would be too strict.
int Distance(QRgb p, QRgb c) {
    return std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) +
           std::abs(qBlue(p) - qBlue(c));
}

// Closes every message box as soon as it opens and keeps its text, so that a box a test does not
// expect fails it rather than holding it until it times out.
class MessageBoxes {
public:
    QStringList texts;

private:
    // Declared after texts, so it is destroyed before the list its callback appends to. Dialogs
    // that are not message boxes fail the cast and are left open for a test's own handler.
    DialogAnswerer answerer_{[this](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            texts << box->text();
            box->accept();
        }
    }};
};

// A test picks the output with UsePdf, runs a job through Print and then reads the PDF back. The
// same printer_ serves all jobs of one test, so state left by a failed or cancelled job would show
// in the next one.
class ImagePrinterTest : public testing::Test {
protected:
    void SetUp() override {
        printer_.SetToday([] { return std::string(kToday); });
    }

    fs::path UsePdf(const std::string& name, QPageSize::PageSizeId paper = QPageSize::A4,
                    QPageLayout::Orientation orientation = QPageLayout::Portrait) {
        const fs::path pdf = OutputDir("image_printer") / (name + ".pdf");
        // A file left by an earlier run would otherwise pass for this job's output, or hide that
        // the job wrote none.
        fs::remove(pdf);
        // Replaces the chooser set before, so a test can switch paper or target between jobs by
        // calling UsePdf again. A test that wants the real setup dialog must not call it first.
        printer_.SetPrinterChooser(std::make_unique<PdfPaperDialog>(
            printer_.Printer().Device(), QString::fromStdString(pdf.string()), paper, orientation));
        return pdf;
    }

    // Loads the page in a browser view as wide as the content area and grabs all of it once the
    // engine has drawn its last row; an empty bitmap if it never does, for the caller to assert.
    Bitmap CapturePage(int rows) {
        server_.ServeHtml("/banded.html", BandedHtml(rows));
        QWebEngineView view(&window_);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.load(QUrl(server_.Url("/banded.html")));
        window_.show();
        if (!WaitFor([&] { return loaded.count() > 0; }))
            return {};
        // Resized after loading, so the page may be laid out and drawn again at the new size; the
        // grab below is repeated until that has happened.
        view.resize(kCW, rows);
        view.show();
        // The colour of the bottom row: for 2037 rows, 2036 / 1018 = 2, so the third band's.
        const QRgb last = kBands[(rows - 1) / kCH % 4];
        QImage grab;
        // The height is compared first, so that the pixel at rows - 1 is not read from a shorter
        // grab. The bottom right and top left corners must both show their band before the picture
        // counts as drawn. Alpha is masked off because kBands has none.
        const bool drawn = WaitFor([&] {
            grab = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            return grab.height() == rows &&
                   (grab.pixel(kCW - 1, rows - 1) & 0xFFFFFF) == (last & 0xFFFFFF) &&
                   (grab.pixel(0, 0) & 0xFFFFFF) == (kBands[0] & 0xFFFFFF);
        });
        if (!drawn)
            return {};
        // The view is built over the pixels of grab, which goes away on return, so a clone is
        // handed back.
        return Bitmap::View32(grab.width(), grab.height(), grab.bits(), grab.bytesPerLine())
            .Clone();
    }

    ImagePrinter::Outcome Print(const Bitmap& page, bool sharpen = false) {
        return printer_.Print(page, kTitle, kAddress, sharpen, &window_);
    }

    // Layout pixels to PDF points on the current page.
    double PointsPerPixel(const fs::path& pdf) {
        // The template must still hold the geometry of the job that wrote pdf. For A4 this is
        // 841.9 / 1123, about 0.75. Letter is laid out on the A4 template, so there it is 792 /
        // 1123, about 0.705.
        return PdfSheetSize(pdf).height() / printer_.Template().page.Height();
    }

    // Header words inside the header band, footer words inside the footer, the title and the
    // address at the left margin, the counter and the date ending at the right one. (pdftotext
    // leaves out some digits of Qt's embedded font, so the counter is found as "Page".)
    void ExpectHeaderAndFooter(const fs::path& pdf, int sheet) {
        SCOPED_TRACE(testing::Message() << "sheet " << sheet);
        const std::vector<Word> words = Words(pdf, sheet);
        const double f = PointsPerPixel(pdf);
        const int w = printer_.Template().page.Width();
        const int footerTop = printer_.Template().Footer.Top();
        const auto title = FindWord(words, kTitle);
        const auto page = FindWord(words, "Page");
        const auto address = FindWord(words, "http://");
        const auto date = FindWord(words, kToday);
        // A failed ASSERT leaves just this helper, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. Without all four words the checks below would have nothing to
        // look at.
        ASSERT_TRUE(title && page && address && date);
        // A word's box is the font's, a little taller than its glyphs.
        for (const Word& word : words) {
            // The body is a picture and has no words, so whatever ends above layout row 60 must
            // lie in the header band, rows 37 to 55, and any other word in the 18 rows from the
            // footer's top. Stray text in the body fails as a misplaced footer word. The 2 is a
            // tolerance in points.
            const bool header = word.yMax < 60 * f;
            EXPECT_GE(word.yMin, (header ? 37 : footerTop) * f - 2) << word.text.toStdString();
            EXPECT_LE(word.yMax, (header ? 55 : footerTop + 18) * f + 2) << word.text.toStdString();
        }
        EXPECT_NEAR(title->xMin, 39 * f, 2);
        EXPECT_NEAR(address->xMin, 39 * f, 2);
        EXPECT_NEAR(date->xMax, (w - 40) * f, 2.5);
        // 179 pixels from the right edge is where the template's counter item begins, column 615
        // on A4.
        EXPECT_GT(page->xMin, (w - 179) * f) << "the counter";

        // The counter's ink ends at the right margin.
        const QImage raster = Rasterise(pdf, sheet, 200);
        ASSERT_FALSE(raster.isNull());
        // Raster pixels per layout pixel, taken from the picture itself, so the scan holds at
        // whatever resolution Rasterise is asked for.
        const double r = raster.height() / static_cast<double>(printer_.Template().page.Height());
        // Stays -1 when no dark pixel is found, which then fails the comparison below.
        int inkRight = -1;
        for (int y = static_cast<int>(37 * r); y < static_cast<int>(53 * r);
             ++y) {  // the image starts at 54
            // Starts at the counter's left edge, so that the title on the same rows is not
            // measured, and runs to the sheet's edge, so that ink beyond the margin is caught.
            for (int x = static_cast<int>((w - 179) * r); x < raster.width(); ++x) {
                if (qGray(raster.pixel(x, y)) < 128) {
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        EXPECT_NEAR(inkRight, (w - 40) * r, 4) << "the counter";
    }

    // Declared first and so destroyed last: printer_ is given its address with each job.
    QWidget window_;
    HttpServer server_;
    ImagePrinter printer_;
};

struct SheetCase {
    const char* name;
    int rows;
    int sheets;
    bool served;  // grabbed from the browser engine, else made in memory
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the raw bytes
// of the struct, so it must stay in the namespace of SheetCase.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

class ImagePrinterSheets : public ImagePrinterTest,
                           public testing::WithParamInterface<SheetCase> {};

// Samples each sheet at points whose colour follows from the band it should carry. A slice that
// starts at the wrong row or repeats another sheet gives the wrong band colour or a marker 40
// columns or more away.
TEST_P(ImagePrinterSheets, EverySheetHasItsSliceHeaderAndFooter) {
    const SheetCase& c = GetParam();
    const fs::path pdf = UsePdf(c.name);
    const Bitmap page = c.served ? CapturePage(c.rows) : BandedPage(c.rows);
    // An empty bitmap from CapturePage has no rows and stops the test here, before anything is
    // printed.
    ASSERT_EQ(page.Height(), c.rows) << "the served page was never drawn";
    ASSERT_EQ(Print(page), ImagePrinter::Outcome::Printed);
    ASSERT_EQ(PdfSheetCount(pdf), c.sheets);
    EXPECT_EQ(printer_.Printer().Device().docName().toStdString(),
              std::string("Orbisk - ") + kAddress);
    for (int sheet = 1; sheet <= c.sheets; ++sheet) {
        ASSERT_NO_FATAL_FAILURE(ExpectHeaderAndFooter(pdf, sheet));
        const QImage raster = Rasterise(pdf, sheet, 200);
        ASSERT_FALSE(raster.isNull());
        // 1123 is the height of the A4 template that UsePdf selects by default.
        const double r = static_cast<double>(raster.height()) / 1123;
        // Takes a position in the body, whose top left corner is at column 37, row 54 of the
        // sheet, and returns the raster pixel there. Halves aim at the middle of a layout pixel:
        // (0.5, 0.5) is the centre of the first one.
        auto at = [&](double x, double y) {
            return raster.pixel(static_cast<int>((37 + x) * r), static_cast<int>((54 + y) * r));
        };
        // Used below as a direct index into kBands, without the modulo of the page builders, so a
        // case may have at most four sheets.
        const int band = sheet - 1;
        // The rows of the page on this sheet: for 2037 rows, 1018 on the first two and 2037 - 2036
        // = 1 on the third.
        const int rows = std::min(kCH, c.rows - band * kCH);
        SCOPED_TRACE(testing::Message() << "sheet " << sheet << ", " << rows << " rows");
        if (rows > 1) {
            EXPECT_TRUE(Near(at(0.5, 0.5), kBands[band])) << std::hex << at(0.5, 0.5);
            EXPECT_TRUE(Near(at(kCW - 0.5, rows - 0.5), kBands[band]));
        } else {
            // One row, smoothed into the white below by the rasteriser.
            const QRgb p = at(kCW / 2.0, 0.5);
            EXPECT_LT(Distance(p, kBands[band]), Distance(p, 0xFFFFFF)) << std::hex << p;
        }
        // The marker is complete only on a sheet with more than 140 rows. On the second sheet it
        // covers columns 140 to 179, so column 160 must be black, and columns 120 and 200 on
        // either side must show the band.
        if (rows > 140) {
            EXPECT_TRUE(Near(at(120 + 40 * band, 120), 0)) << "this sheet's marker";
            EXPECT_TRUE(Near(at(80 + 40 * band, 120), kBands[band]));
            EXPECT_TRUE(Near(at(160 + 40 * band, 120), kBands[band]));
        }
        // A sheet that is not full stays white under the slice. The first sample keeps 1.5 rows
        // away from the edge, where the rasteriser may blend.
        if (rows < kCH) {
            EXPECT_TRUE(Near(at(kCW / 2.0, rows + 1.5), 0xFFFFFF)) << "white below the page";
            EXPECT_TRUE(Near(at(kCW - 0.5, kCH - 0.5), 0xFFFFFF));
        }
    }
}

// The row counts sit on the edges of the split: 1018 and 2036 rows must not bring an extra empty
// sheet, and one row more must bring a third. Each name also becomes part of the test's name and
// the PDF's file name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ScaledRows, ImagePrinterSheets,
                         testing::Values(SheetCase{"OneContentHeight", kCH, 1, false},
                                         SheetCase{"TwoContentHeights", 2 * kCH, 2, false},
                                         SheetCase{"TwoContentHeightsAndARow", 2 * kCH + 1, 3,
                                                   false},
                                         SheetCase{"ServedPage", 2 * kCH + 1, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagePrinterTest, PaperGivesTheTemplateItsGeometry) {
    struct Case {
        const char* name;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        int width, height, itemLeft;
        QSizeF points;
    };
    // itemLeft is the width less 179: 1587 - 179 = 1408, 688 - 179 = 509, 794 - 179 = 615. Letter
    // keeps the A4 layout while the sheet in the PDF has its own size, which is why pixels and
    // points are listed separately.
    const Case cases[] = {
        {"A3Landscape", QPageSize::A3, QPageLayout::Landscape, 1587, 1123, 1408, {1190.6, 841.9}},
        {"B5Portrait", QPageSize::JisB5, QPageLayout::Portrait, 688, 971, 509, {515.9, 728.5}},
        {"LetterAsA4", QPageSize::Letter, QPageLayout::Portrait, 794, 1123, 615, {612, 792}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = UsePdf(c.name, c.paper, c.orientation);
        ASSERT_EQ(Print(BandedPage(300)), ImagePrinter::Outcome::Printed);
        const PrintSheetTemplate& t = printer_.Template();
        EXPECT_EQ(t.page.Width(), c.width);
        EXPECT_EQ(t.page.Height(), c.height);
        EXPECT_EQ(t.pageCounter.Left(), c.itemLeft);
        EXPECT_EQ(t.printDate.Left(), c.itemLeft);
        EXPECT_EQ(t.body.Width(), c.width - 72);
        EXPECT_EQ(t.body.Height(), c.height - 105);
        EXPECT_EQ(t.Footer.Top(), c.height - 105 + 53);
        // The page handed in is 722 wide, so it has been scaled to the body: to 1515 columns on A3
        // landscape and 616 on B5.
        EXPECT_EQ(printer_.LastImage()->Width(), c.width - 72);
        const QSizeF size = PdfSheetSize(pdf);
        EXPECT_NEAR(size.width(), c.points.width(), 1);
        EXPECT_NEAR(size.height(), c.points.height(), 1);
        EXPECT_EQ(printer_.Printer().Mode()->defaultSource, 272);
        ASSERT_NO_FATAL_FAILURE(ExpectHeaderAndFooter(pdf, 1));
    }
}

TEST_F(ImagePrinterTest, SharpeningShowsOnTheSheet) {
    // A vertical step from grey 100 to grey 200: sharpened, the last dark column turns black and
    // the first light one white.
    Bitmap page(kCW, 300, 24);
    // The page is as wide as the A4 body, so scaling does not blur the step between columns 360
    // and 361.
    Fill(page, 0, 0, 361, 300, qRgb(100, 100, 100));
    Fill(page, 361, 0, kCW, 300, qRgb(200, 200, 200));
    for (bool sharpen : {false, true}) {
        SCOPED_TRACE(sharpen ? "sharpened" : "plain");
        const fs::path pdf = UsePdf(sharpen ? "Sharpened" : "Plain");
        ASSERT_EQ(Print(page, sharpen), ImagePrinter::Outcome::Printed);
        const QImage raster = Rasterise(pdf, 1, 300);
        ASSERT_FALSE(raster.isNull());
        const double r = static_cast<double>(raster.height()) / 1123;
        // Row 204 of the sheet is row 150 of the page, since the body starts at 54: the middle of
        // the 300 rows.
        const int y = static_cast<int>(204 * r);
        int darkest = 255, lightest = 0;
        // Looks for the extremes in the 22 columns around the step, because the sharpened lines
        // are one layout pixel wide and their exact raster column is not fixed.
        for (int x = static_cast<int>((37 + 350) * r); x < static_cast<int>((37 + 372) * r); ++x) {
            darkest = std::min(darkest, qGray(raster.pixel(x, y)));
            lightest = std::max(lightest, qGray(raster.pixel(x, y)));
        }
        // Columns 300 and 420 are well away from the step and must keep their grey with or without
        // sharpening.
        EXPECT_NEAR(qGray(raster.pixel(static_cast<int>((37 + 300) * r), y)), 100, 8);
        EXPECT_NEAR(qGray(raster.pixel(static_cast<int>((37 + 420) * r), y)), 200, 8);
        if (sharpen) {
            // Rasterising blends the thin lines with their neighbours, so they need not reach pure
            // black and white.
            EXPECT_LT(darkest, 40);
            EXPECT_GT(lightest, 240);
        } else {
            // Without sharpening nothing may go beyond the two greys by more than the tolerance of
            // 8 used above.
            EXPECT_GE(darkest, 92);
            EXPECT_LE(lightest, 208);
        }
    }
}

// The chooser is left as the printer has it, so the real dialog opens. The device is set to A3
// beforehand while the template is still A4, which makes it visible which of the two a cancelled
// and a confirmed setup change.
TEST_F(ImagePrinterTest, RealSetupDialogCancelKeepsPrinterAndPaper) {
    const fs::path pdf = OutputDir("image_printer") / "RealDialog.pdf";
    fs::remove(pdf);
    QPrinter& device = printer_.Printer().Device();
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(QString::fromStdString(pdf.string()));
    device.setPageSize(QPageSize(QPageSize::A3));
    QString title, confirm;
    // Must be armed before Print, which does not return until the dialog has been answered. The
    // texts are read before reject closes the dialog.
    WhenDialogOpens<QPrintDialog>([&](QPrintDialog* dialog) {
        title = dialog->windowTitle();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
            confirm = buttons->button(QDialogButtonBox::Ok)->text();
        }
        dialog->reject();
    });
    // Cancelling the setup does not cancel the job: it goes out with the settings the device
    // already had.
    ASSERT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Printed);
    EXPECT_EQ(title, "プリンタの設定");
    EXPECT_EQ(confirm, "OK") << "a setup, not a print run";
    EXPECT_EQ(printer_.Template().page.Width(), 794) << "the template keeps its size";
    EXPECT_EQ(PdfSheetCount(pdf), 1) << "printed on the current printer";
    EXPECT_NEAR(PdfSheetSize(pdf).width(), 841.9, 1) << "on the current paper";

    // Confirmed, the dialog prints to the file it offers for the page in the save folder.
    const fs::path saves = OutputDir("image_printer/real");
    const fs::path offered = saves / (std::string(kTitle) + ".pdf");
    fs::remove(offered);
    printer_.SetSaveFolder([saves] { return QString::fromStdString(saves.string()); });
    WhenDialogOpens<QPrintDialog>([&](QPrintDialog* dialog) { dialog->accept(); });
    ASSERT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Printed);
    EXPECT_EQ(printer_.Template().page.Width(), 1123) << "confirmed A3";
    EXPECT_EQ(PdfSheetCount(offered), 1);
}

// The dialog is cancelled as in the test before, but here the device has no output file to fall
// back on, so the job fails with a message.
TEST_F(ImagePrinterTest, CancelledSetupWithoutAPrinterKeepsLaterJobsWorking) {
    // The printer as the program starts it: no file chosen and, on these machines, no printer.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here; the cancelled job would print on it";
    const MessageBoxes boxes;
    WhenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Failed);
    EXPECT_EQ(boxes.texts.join("\n").toStdString(),
              "印刷を開始できません: 使用できるプリンタがありません");
    // A device still active from the failed job would get in the way of the jobs below, which use
    // the same printer object.
    EXPECT_NE(printer_.Printer().Device().printerState(), QPrinter::Active);

    for (const int sheets : {1, 2}) {
        SCOPED_TRACE(testing::Message() << sheets << " sheets");
        const fs::path pdf = UsePdf("AfterCancel" + std::to_string(sheets));
        ASSERT_EQ(Print(BandedPage(sheets * kCH)), ImagePrinter::Outcome::Printed)
            << boxes.texts.join("\n").toStdString();
        EXPECT_EQ(PdfSheetCount(pdf), sheets);
        ASSERT_NO_FATAL_FAILURE(ExpectHeaderAndFooter(pdf, sheets));
    }
}

TEST_F(ImagePrinterTest, SetupDialogOffersAPdfFileNamedAfterThePageInAWritableFolder) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here; the dialog would offer it first";
    const MessageBoxes boxes;
    const QString saves = QString::fromStdString(OutputDir("image_printer/saves").string()) + "/";
    // The title printed below is "A/B: 印刷"; its slash and colon each become an underscore in the
    // file name.
    const QString name = "A_B_ 印刷.pdf";
    QFile::remove(saves + name);
    struct Case {
        const char* name;
        QString saveFolder;
        bool inSaveFolder;
    };
    const Case cases[] = {
        {"save folder that cannot be written", "/nonexistent-dir/", false},
        {"no save folder", "", false},
        {"save folder", saves, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_.SetSaveFolder([&c] { return c.saveFolder; });
        QString offered;
        WhenDialogOpens<QPrintDialog>([&](QPrintDialog* dialog) {
            // Found by the widget's object name. If there is none, offered stays empty and the
            // file name check below fails.
            if (auto* file = dialog->findChild<QLineEdit*>("filename"))
                offered = file->text();
            // Only the writable save folder is confirmed, so the sheet counted at the end comes
            // from that case and the other two leave no file in a fallback folder.
            c.inSaveFolder ? dialog->accept() : dialog->reject();
        });
        // What the dialog offered matters here, not how the job ended.
        static_cast<void>(printer_.Print(BandedPage(100), "A/B: 印刷", kAddress, false, &window_));
        const QFileInfo file(offered);
        EXPECT_EQ(file.fileName(), name) << offered.toStdString();
        EXPECT_TRUE(QFileInfo(file.absolutePath()).isWritable()) << offered.toStdString();
        // absolutePath has no trailing slash and saves has one, so it is added before comparing.
        EXPECT_EQ(file.absolutePath() + "/" == saves, c.inSaveFolder) << offered.toStdString();
    }
    EXPECT_EQ(PdfSheetCount(fs::path((saves + name).toStdString())), 1) << "printed where offered";
}

TEST_F(ImagePrinterTest, FailuresAreShownAndTheNextJobWorks) {
    struct Case {
        const char* name;
        bool unwritable;
        int rows;
        const char* message;
    };
    // One job fails when it tries to open its file, the other when the document is already open
    // and has to be abandoned.
    const Case cases[] = {
        {"unwritable file", true, 100, "印刷を開始できません"},
        {"empty page after the document began", false, 0, "The page image is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = UsePdf("Failure");
        if (c.unwritable) {
            // Takes the place of the chooser UsePdf has just set; pdf itself is then not the
            // target of this job.
            printer_.SetPrinterChooser(std::make_unique<PdfPaperDialog>(
                printer_.Printer().Device(), "/nonexistent-dir/x.pdf", QPageSize::A4,
                QPageLayout::Portrait));
        }
        QString message;
        WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        EXPECT_EQ(Print(c.rows > 0 ? BandedPage(c.rows) : Bitmap()), ImagePrinter::Outcome::Failed);
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        EXPECT_FALSE(printer_.Template().page.Printing());
        EXPECT_FALSE(fs::exists(pdf)) << "no half-written file";

        // Puts back a working chooser, and the same printer object must then print normally.
        UsePdf("Failure");
        EXPECT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Printed);
        EXPECT_EQ(PdfSheetCount(pdf), 1);
    }
}

// Stands in for a printer setup that fails without saying why.
class SilentlyFailingDialog : public PrinterChooser {
public:
    explicit SilentlyFailingDialog(bool standardError) : standardError_(standardError) {}
    bool Choose() override {
        // An exception whose what() is empty: there is a reason to read, but no text in it.
        if (standardError_)
            throw std::runtime_error("");
        // An int does not derive from std::exception, so a handler for that type lets it pass and
        // only catch (...) or a handler for int stops it.
        throw 1;
    }

private:
    bool standardError_;
};

TEST_F(ImagePrinterTest, FailureWithoutAReasonIsShownWithAPlainOne) {
    for (const bool standardError : {true, false}) {
        SCOPED_TRACE(standardError ? "error without a message" : "not a standard error");
        const MessageBoxes boxes;
        printer_.SetPrinterChooser(std::make_unique<SilentlyFailingDialog>(standardError));
        EXPECT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Failed);
        // The joined texts must equal the plain message exactly, so a second box would fail this
        // too.
        EXPECT_EQ(boxes.texts.join("\n").toStdString(), "印刷できませんでした");
        EXPECT_FALSE(printer_.Template().page.Printing());
    }
}

TEST_F(ImagePrinterTest, LongPageCancelledFromTheProgressDialog) {
    const fs::path pdf = UsePdf("LongPage");
    // Wider than the body, so it is scaled before it is split: 100000 * 722 / 800 = 90250 rows. 88
    // sheets hold 89584 of them, so it takes 89.
    Bitmap page(800, 100000, 24);
    Fill(page, 0, 0, 800, 100000, kBands[0]);
    int maximum = 0;
    WhenDialogOpens<QProgressDialog>([&](QProgressDialog* dialog) {
        maximum = dialog->maximum();
        // The timer is a child of the dialog and is deleted with it, so its callback cannot run on
        // a dialog that is gone.
        auto* timer = new QTimer(dialog);
        QObject::connect(timer, &QTimer::timeout, [dialog] {
            // Waits until the dialog has counted to 5, so the cancel arrives while sheets are
            // being printed and not before the first.
            if (dialog->value() >= 5) {
                dialog->cancel();
            }
        });
        timer->start(1);
    });
    EXPECT_EQ(Print(page), ImagePrinter::Outcome::Cancelled);
    EXPECT_EQ(maximum, SheetCount(90250, kCH)) << "the dialog counts the sheets";
    EXPECT_EQ(maximum, 89);
    EXPECT_FALSE(printer_.Template().page.Printing());
    EXPECT_FALSE(fs::exists(pdf)) << "the cancelled job leaves no file";

    UsePdf("LongPage");
    EXPECT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Printed) << "at once";
    EXPECT_EQ(PdfSheetCount(pdf), 1);
}

// A file that cannot be opened reads as an empty string, so callers must check separately that it
// exists.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The hidden files a job may have written beside pdf.
std::vector<std::string> FilesBeside(const fs::path& pdf) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pdf.parent_path())) {
        const std::string name = entry.path().filename().string();
        // For Kept.pdf this matches names that begin with .Kept.pdf, whatever follows.
        if (name.starts_with("." + pdf.filename().string()))
            names.push_back(name);
    }
    return names;
}

TEST_F(ImagePrinterTest, AJobThatDoesNotFinishLeavesTheFileThatWasThere) {
    struct Case {
        const char* name;
        int rows;  // 0 for an empty page image, refused once the document has begun
        bool cancel;
    };
    // 20 sheets leave plenty of room for a cancel once the dialog has reached 3.
    const Case cases[] = {
        {"cancelled from the progress dialog", 20 * kCH, true},
        {"failed after the document began", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = UsePdf("Kept");
        ASSERT_EQ(Print(BandedPage(100)), ImagePrinter::Outcome::Printed);
        // Kept as bytes for the comparison after the job that does not finish. The sheet count
        // below makes sure that it is a real PDF and not an empty string from a missing file.
        const std::string before = Contents(pdf);
        ASSERT_EQ(PdfSheetCount(pdf), 1);

        const MessageBoxes boxes;
        if (c.cancel) {
            WhenDialogOpens<QProgressDialog>([](QProgressDialog* dialog) {
                auto* timer = new QTimer(dialog);
                QObject::connect(timer, &QTimer::timeout, [dialog] {
                    if (dialog->value() >= 3)
                        dialog->cancel();
                });
                timer->start(1);
            });
        }
        EXPECT_EQ(Print(c.rows > 0 ? BandedPage(c.rows) : Bitmap()),
                  c.cancel ? ImagePrinter::Outcome::Cancelled : ImagePrinter::Outcome::Failed);
        // A cancel is the user's own choice and brings no message box; a failure must bring one.
        EXPECT_EQ(boxes.texts.isEmpty(), c.cancel) << boxes.texts.join("\n").toStdString();
        // Compared inside EXPECT_TRUE, which keeps the bytes of two PDFs out of the failure
        // message.
        EXPECT_TRUE(Contents(pdf) == before) << "the file is as it was";
        EXPECT_EQ(FilesBeside(pdf), std::vector<std::string>{}) << "nothing left beside it";

        // A job that finishes replaces it.
        ASSERT_EQ(Print(BandedPage(2 * kCH)), ImagePrinter::Outcome::Printed);
        EXPECT_EQ(PdfSheetCount(pdf), 2);
        // Drawing the second sheet shows that the file is complete to its end, beyond having the
        // right count.
        EXPECT_FALSE(Rasterise(pdf, 2, 20).isNull());
        EXPECT_EQ(FilesBeside(pdf), std::vector<std::string>{});
        EXPECT_EQ(printer_.Printer().Device().outputFileName().toStdString(), pdf.string())
            << "the next job's dialog offers the same file";
    }
}

}  // namespace
}  // namespace orbisk::print
