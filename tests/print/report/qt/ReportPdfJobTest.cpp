// Prints a page template with header, image and footer through QPrinter into PDF files,
// rasterises them with pdftoppm and checks that text and image sit where the layout arithmetic
// puts them.

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QProcess>
#include <filesystem>

#include <gtest/gtest.h>

#include "print/report/ReportForm.h"
#include "print/report/ReportImage.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportPage.h"
#include "print/report/ReportText.h"
#include "print/report/qt/LayoutViewPng.h"
#include "print/report/qt/QtReportPrinter.h"

namespace orbisk::report {
namespace {

namespace fs = std::filesystem;

// Chosen far from white and from the mark's colour, so the image and the mark can be told apart
// after rasterising.
constexpr ReportColor kImageColour = 0xFFC040;
constexpr ReportColor kMarkColour = 0x2040FF;
const ReportRect kMark{100, 200, 200, 400};  // in image pixels

// The frame window's page template: header with title and counter, the image, footer with
// address and date; positions as the print-as-image command sets them for a W × H page.
struct PageTemplate {
    // Has to stay the first member: the initialisers below call it in declaration order to create
    // the parts.
    ReportForm form;
    ReportPage& page = form.Create<ReportPage>("LightRep1");
    ReportLayoutPanel& mainCanvas = form.Create<ReportLayoutPanel>("Main_Canvas");
    ReportImage& image = form.Create<ReportImage>("LRImage1");
    ReportLayoutPanel& header = form.Create<ReportLayoutPanel>("Header");
    ReportText& title = form.Create<ReportText>("LRItem2");
    ReportText& counter = form.Create<ReportText>("LRItem3");
    ReportLayoutPanel& footer = form.Create<ReportLayoutPanel>("Footer");
    ReportText& address = form.Create<ReportText>("LRItem1");
    ReportText& date = form.Create<ReportText>("LRItem4");

    PageTemplate() {
        page.SetParent(&form);
        mainCanvas.SetParent(&page);
        mainCanvas.SetBounds(37, 37, 720, 1045);
        image.SetParent(&mainCanvas);
        image.SetBounds(0, 17, 720, 1028);
        image.SetAlign(ElementAlign::Client);
        image.SetStretch(true);
        header.SetParent(&mainCanvas);
        header.SetBounds(0, 0, 720, 17);
        title.SetParent(&header);
        title.SetBounds(0, 1, 761, 17);
        counter.SetParent(&header);
        counter.SetBounds(615, 0, 105, 17);
        counter.SetAlign(ElementAlign::Right);
        counter.SetAlignment(HorizontalAlign::Right);
        footer.SetParent(&page);
        footer.SetBounds(37, 1082, 720, 16);
        address.SetParent(&footer);
        address.SetBounds(0, 1, 761, 17);
        date.SetParent(&footer);
        date.SetBounds(615, 0, 105, 16);
        date.SetAlign(ElementAlign::Right);
        date.SetAlignment(HorizontalAlign::Right);
        page.BeginLoad();
        // No paper is fixed here. The A4 case keeps this setting and lets the handler decide,
        // while the B5 case overrides it before the job starts.
        page.SetPaperSize(PaperKind::None);
        page.Loaded();
    }

    // An A4 page of 794 × 1123 leaves 722 × 1018, and landscape B5 at 971 × 688 leaves 899 × 583.
    int ContentWidth() const { return page.Width() - 72; }
    int ContentHeight() const { return page.Height() - 105; }

    // Sizes the parts for the page's current size, as the command does after BeginDoc.
    void FitToPage() {
        // Reads the page's current size, so it must run after the job has started or after the
        // size was set by hand; earlier it would fit the parts to the old paper. For A4 the footer
        // lands at 1018 + 53 = 1071 and the counter at 794 - 179 = 615.
        const int cw = ContentWidth();
        const int ch = ContentHeight();
        mainCanvas.SetWidth(cw);
        mainCanvas.SetHeight(ch);
        image.SetWidth(cw);
        image.SetHeight(ch);
        footer.SetTop(ch + 53);
        counter.SetLeft(page.Width() - 179);
        date.SetLeft(page.Width() - 179);
        // One bitmap pixel per layout pixel, so the mark's position can be predicted with the
        // image's own scale. The mark must fit inside the smallest content area, and its bottom at
        // 400 does for the B5 height of 583.
        ReportDib slice(cw, ch, kImageColour);
        for (int y = kMark.top; y < kMark.bottom; ++y) {
            for (int x = kMark.left; x < kMark.right; ++x) {
                slice.SetPixel(x, y, kMarkColour);
            }
        }
        image.Picture().AssignBitmap(slice);
    }
};

// Bounding box that starts inside out, so the first matching pixel sets all four edges through
// plain minimum and maximum. An untouched right edge of -1 means nothing matched.
struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < 0; }
};

// Pixels in area (device rectangle, right and bottom excluded) that match.
template <class Match>
Box Find(const QImage& raster, const ReportRect& area, Match match) {
    Box box;
    // Clamped to the raster, because callers widen their search areas by a few pixels and may
    // reach past its edge.
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, raster.height()); ++y) {
        // Reading a row as 32-bit pixels is valid only for a 32-bit format, which the rasterising
        // helper guarantees by converting its result.
        const auto* line = reinterpret_cast<const QRgb*>(raster.constScanLine(y));
        for (int x = std::max(area.left, 0); x < std::min(area.right, raster.width()); ++x) {
            if (match(line[x])) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// Compares each channel separately and needs all three within 23 steps. Pixels blended at an edge
// may fail this, which is one reason the position checks allow two pixels.
bool Near(QRgb p, ReportColor c) {
    return std::abs(qRed(p) - static_cast<int>(c >> 16)) < 24 &&
           std::abs(qGreen(p) - static_cast<int>((c >> 8) & 0xFF)) < 24 &&
           std::abs(qBlue(p) - static_cast<int>(c & 0xFF)) < 24;
}

int Distance(QRgb p, ReportColor c) {
    return std::abs(qRed(p) - static_cast<int>(c >> 16)) +
           std::abs(qGreen(p) - static_cast<int>((c >> 8) & 0xFF)) +
           std::abs(qBlue(p) - static_cast<int>(c & 0xFF));
}

// The image's background has a gray value of 193 and does not count as ink, even where a text area
// touches the image. The mark at 82 would count, but it starts 200 layout pixels below the image's
// top, away from the text.
bool Dark(QRgb p) {
    return qGray(p) < 128;
}

fs::path OutputDir() {
    const fs::path dir = fs::path(ORBISK_TEST_OUTPUT_DIR) / "report_pdf_job";
    fs::create_directories(dir);
    return dir;
}

// Page 1 of pdf at dpi as an image.
QImage Rasterise(const fs::path& pdf, int dpi, const fs::path& stem) {
    QProcess p;
    p.start("pdftoppm",
            {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile",
             QString::fromStdString(pdf.string()), QString::fromStdString(stem.string())});
    // The non-fatal macro is used because the fatal ones need a function returning void. The
    // caller stops on the null image returned here.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed (installed by scripts/setup --test): "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    // With -singlefile the tool appends only the extension to the stem and no page number, so the
    // name is known in advance.
    const fs::path ppm = stem.string() + ".ppm";
    QImage image(QString::fromStdString(ppm.string()));
    // The pixels are already in memory, so the large intermediate file can go at once.
    fs::remove(ppm);
    return image.convertToFormat(QImage::Format_RGB32);
}

struct JobCase {
    const char* name;
    bool fromDialog;  // PaperKind::None: the owner chooses the paper in OnSetPrinter
    PaperKind paper;
    PageOrientation orientation;
    int pageWidth, pageHeight;
};

// GoogleTest finds this by argument lookup in the type's namespace and prints the case name
// instead of raw bytes.
void PrintTo(const JobCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportPdfJobTest : public ::testing::TestWithParam<JobCase> {};

TEST_P(ReportPdfJobTest, TextAndImageLandWhereTheArithmeticSays) {
    const JobCase& c = GetParam();
    const fs::path pdf = OutputDir() / (std::string(c.name) + ".pdf");
    // Removes the result of an earlier run; otherwise the later existence check could pass on a
    // stale file.
    fs::remove(pdf);

    PageTemplate t;
    QtReportPrinter printer;
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setOutputFileName(QString::fromStdString(pdf.string()));
    printer.Device().setResolution(600);
    t.page.SetPrinter(&printer);
    int setPrinterCalls = 0;
    if (c.fromDialog) {
        // Runs inside the job's start, which is why the call count is checked right after it. It
        // selects the printer's paper and sets the page's layout size to match, since the two are
        // separate.
        t.page.SetOnSetPrinter([&](ReportPage& page) {
            ++setPrinterCalls;
            printer.SelectMode({9, 1, 272});
            page.SetWidth(c.pageWidth);
            page.SetHeight(c.pageHeight);
        });
    } else {
        t.page.SetPaperSize(c.paper);
        t.page.SetOrientation(c.orientation);
    }
    // Margins the printer cannot print on: 100 × 118 device pixels at 600 dpi.
    printer.Device().setPageMargins(QMarginsF(12, 14.16, 12, 14.16), QPageLayout::Point);
    t.page.SetTitle(std::string("Orbisk - ") + c.name);

    // Settles paper and page size, so fitting the parts and printing have to follow it.
    t.page.BeginDoc();
    EXPECT_EQ(setPrinterCalls, c.fromDialog ? 1 : 0);
    ASSERT_EQ(t.page.Width(), c.pageWidth);
    ASSERT_EQ(t.page.Height(), c.pageHeight);
    t.FitToPage();
    t.title.SetText("Orbisk テスト印刷 Page title");
    t.counter.SetText("Page - 1/1");
    t.address.SetText("http://example.com/ページ");
    t.date.SetText("2026/12/14");
    t.page.PrintPage();
    // Copied while the job is open, because the comparisons below run after it has ended.
    const PrinterCaps caps = *printer.Capabilities();
    t.page.EndDoc();
    ASSERT_TRUE(fs::exists(pdf));

    // A single scale, taken from the heights, serves both axes. For A4 at 600 dpi it is about 7016
    // / 1123 = 6.2476.
    const double s = t.page.Scale();
    EXPECT_DOUBLE_EQ(s, static_cast<double>(caps.physicalHeight) / c.pageHeight);
    // 12 points are 12 / 72 × 600 = 100 device pixels, and 14.16 points are 118. In the A4 case
    // the handler selects the paper after the margins were set, so this also shows that they
    // survive the change.
    EXPECT_NEAR(caps.physicalOffsetX, 100, 1);
    EXPECT_NEAR(caps.physicalOffsetY, 118, 1);

    const QImage raster = Rasterise(pdf, 600, OutputDir() / c.name);
    ASSERT_FALSE(raster.isNull());
    EXPECT_NEAR(raster.height(), caps.physicalHeight, 1) << "the paper's height at 600 dpi";
    // Kept only for looking at; no position is checked on this smaller raster.
    const QImage preview = Rasterise(pdf, 100, OutputDir() / (std::string(c.name) + "-100dpi"));
    preview.save(QString::fromStdString((OutputDir() / c.name).string() + "-100dpi.png"));

    // Layout rectangle → raster rectangle: panels shift by whole layout pixels, the canvas
    // starts at the printable area's corner.
    const int dx = static_cast<int>(caps.physicalOffsetX / s);
    const int dy = static_cast<int>(caps.physicalOffsetY / s);
    auto onRaster = [&](const ReportRect& layout) {
        return ToDevice(layout.Offset(-dx, -dy), s)
            .Offset(caps.physicalOffsetX, caps.physicalOffsetY);
    };

    const int cw = t.ContentWidth();
    const int ch = t.ContentHeight();
    // The top is the main panel's 37 plus the image's own 17. The height is the full content
    // height, so the expected bottom lies 17 layout pixels below the panel's.
    const ReportRect image = onRaster({37, 54, 37 + cw, 54 + ch});
    // The whole sheet is searched, so image colour appearing anywhere else would widen the box and
    // fail the checks.
    const Box drawn = Find(raster, {0, 0, raster.width(), raster.height()},
                           [](QRgb p) { return Near(p, kImageColour); });
    ASSERT_FALSE(drawn.Empty());
    EXPECT_NEAR(drawn.left, image.left, 2);
    EXPECT_NEAR(drawn.top, image.top, 2);
    // Found edges are inclusive while rectangles exclude right and bottom, hence the added 1.
    EXPECT_NEAR(drawn.right + 1, image.right, 2);
    EXPECT_NEAR(drawn.bottom + 1, image.bottom, 2);
    // The rasteriser smooths the image's edges: a pixel belongs to the mark when it is nearer
    // the mark's colour than the background's (text ink above the image is neither).
    const Box mark = Find(raster, image, [](QRgb p) {
        // The blue test is needed because black is nearer to the mark than to the background, with
        // distances of 351 and 511. Without it, text ink inside the area would be taken for the
        // mark.
        return qBlue(p) > 128 && Distance(p, kMarkColour) < Distance(p, kImageColour);
    });
    ASSERT_FALSE(mark.Empty());
    // Separate factors per axis, taken from the rounded device rectangle, because the bitmap is
    // stretched to fill exactly that.
    const double sx = static_cast<double>(image.Width()) / cw;
    const double sy = static_cast<double>(image.Height()) / ch;
    EXPECT_NEAR(mark.left, image.left + kMark.left * sx, 2);
    EXPECT_NEAR(mark.top, image.top + kMark.top * sy, 2);
    EXPECT_NEAR(mark.right + 1, image.left + kMark.right * sx, 2);
    EXPECT_NEAR(mark.bottom + 1, image.top + kMark.bottom * sy, 2);

    // Text boxes: C shrunk by the item's margins, HMargin 2 and VMargin 2 in device pixels.
    const int hm = static_cast<int>(2 * s);
    const int vm = static_cast<int>(2 * s);
    struct Text {
        const char* what;
        ReportRect layout;  // item rectangle on the page
        bool right;
    };
    // Relative to the header or footer, so the panel's left edge of 37 is added below. For A4 the
    // counter spans 37 + 615 = 652 to 757.
    const int counterLeft = c.pageWidth - 179;
    const int footerTop = ch + 53;
    const Text texts[] = {
        {"title", {37, 38, 37 + 761, 55}, false},
        {"counter", {37 + counterLeft, 37, 37 + counterLeft + 105, 54}, true},
        {"address", {37, footerTop + 1, 37 + 761, footerTop + 18}, false},
        {"date", {37 + counterLeft, footerTop, 37 + counterLeft + 105, footerTop + 16}, true},
    };
    // 9 / 72 × 600 = 75 device pixels, the unit for the search widths and tolerances below.
    const int em = static_cast<int>(9.0 / 72 * 600);
    for (const Text& text : texts) {
        SCOPED_TRACE(text.what);
        const ReportRect item = onRaster(text.layout);
        // Right and bottom lose one layout pixel before scaling, following the same rule as the
        // item's own drawing; reducing the device value by 1 instead would be about five pixels
        // off.
        const ReportRect cbox{item.left, item.top,
                              ToDevice(text.layout.right - 1 - dx, s) + caps.physicalOffsetX,
                              ToDevice(text.layout.bottom - 1 - dy, s) + caps.physicalOffsetY};
        // Left-justified text starts at the margin; right-justified ends there.
        const ReportRect area =
            text.right ? ReportRect{cbox.right - 12 * em, cbox.top, cbox.right + 4, cbox.bottom + 4}
                       : ReportRect{cbox.left - 4, cbox.top, cbox.left + 12 * em, cbox.bottom + 4};
        // The area is limited to 12 em, 900 pixels, from the justified edge because title and
        // counter boxes overlap, as do address and date. It reaches 4 pixels past that edge and
        // the bottom, so ink spilling over is found and fails the check.
        const Box ink = Find(raster, area, Dark);
        ASSERT_FALSE(ink.Empty());
        if (text.right) {
            // The margin is a hard limit apart from one pixel of rounding. On the inner side a
            // fifth of an em, 15 pixels, allows for the blank space beside the outermost glyph.
            EXPECT_LE(ink.right, cbox.right - hm + 1);
            EXPECT_GE(ink.right, cbox.right - hm - em / 5);
        } else {
            EXPECT_GE(ink.left, cbox.left + hm - 1);
            EXPECT_LE(ink.left, cbox.left + hm + em / 5);
        }
        EXPECT_GE(ink.top, cbox.top + vm - 1);
        EXPECT_LE(ink.top, cbox.top + vm + em / 2);
        EXPECT_LE(ink.bottom, cbox.bottom) << "clipped to the item";
    }
}

// The two cases take different routes to a paper: the handler for A4 and the page's own properties
// for B5. Names become part of the test name and of the output files, so they must be unique and
// contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Papers, ReportPdfJobTest,
                         ::testing::Values(JobCase{"A4", true, PaperKind::None,
                                                   PageOrientation::Portrait, 794, 1123},
                                           JobCase{"B5Landscape", false, PaperKind::B5,
                                                   PageOrientation::Landscape, 971, 688}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportLayoutViewPngTest, TemplateLayoutViewIsWritten) {
    PageTemplate t;
    t.form.SetDesigning(true);
    // No job runs here, so the page size is set by hand before the parts are fitted to it.
    t.page.SetWidth(794);
    t.page.SetHeight(1123);
    t.FitToPage();
    // Fitting has just filled the picture. It is emptied so that the layout view behind it can be
    // sampled, as at (700, 600) below.
    t.image.Picture().Clear();
    t.title.SetText("LRItem2");
    t.counter.SetText("LRItem3");
    t.address.SetText("LRItem1");
    t.date.SetText("LRItem4");
    t.counter.SetLineBottom(LineStyle::Single);
    const fs::path png = OutputDir() / "layout-view.png";
    LayoutViewPng::Save(t.page, png.string());

    QImage image(QString::fromStdString(png.string()));
    ASSERT_EQ(image.size(), QSize(794, 1123));
    // At 96 pixels per inch a centimetre is 37.8 pixels, so the second line falls on row 75 and
    // the first vertical one on column 37. Row 1100 lies below the footer, clear of any panel
    // outline.
    EXPECT_EQ(image.pixel(25, 75) & 0xFFFFFF, 0xC0C0C0u) << "whole-centimetre grid line";
    EXPECT_EQ(image.pixel(37, 1100) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(image.pixel(700, 600) & 0xFFFFFF, 0xFFFFFFu);
    int outline = 0;
    for (int x = 300; x < 310; ++x) {
        // Counts blue pixels on the top edge of the panels instead of fixing positions, so the
        // phase of the dots does not matter. A solid line would give 10 and a missing one 0.
        outline += (image.pixel(x, 37) & 0xFFFFFF) == 0x0000FFu ? 1 : 0;
    }
    EXPECT_GE(outline, 3) << "dotted panel outline";
    EXPECT_LE(outline, 7);

    EXPECT_THROW(LayoutViewPng::Save(t.page, "/nonexistent-dir/layout.png"), std::runtime_error);
}

}  // namespace
}  // namespace orbisk::report

int main(int argc, char** argv) {
    // Must come before the application object, which reads the variable when it is constructed. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // An A4 sheet is about 4960 × 7016 pixels at 4 bytes each, roughly 139 million bytes. An image
    // over the limit fails to load and would come back null.
    QImageReader::setAllocationLimit(1024);  // a sheet at 600 dpi is over 100 MB
    ::testing::InitGoogleTest(&argc, argv);
    // The application object lives until this returns, so fonts and painting stay available to
    // every test.
    return RUN_ALL_TESTS();
}
