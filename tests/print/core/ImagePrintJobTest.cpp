/*
 * Runs whole print jobs against a recording printer and checks the calls, texts and image slices
 * it received. Captures carry their row number in their colour, so the first pixel of a slice
 * shows where it was cut. The Job fixture ties printer, template, dialog and job together, and its
 * progress callback doubles as the cancel button. Several tests run a second job on the same
 * fixture, because a finished, failed or cancelled job must leave the page ready for the next.
 */
#include "print/core/ImagePrintJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imaging/BitmapFilter.h"
#include "imaging/SharpenPixel.h"
#include "print/core/PrinterPaper.h"
#include "print/report/RecordingPrinter.h"

namespace orbisk::print {
namespace {

using imaging::Bitmap;
using report::PrinterMode;
using report::RecordingCanvas;
using report::RecordingPrinter;

// 794 - 2 × 36 = 722 across; down the page the margins and the 17 and 16 pixel header and footer
// also go: 1123 - 72 - 33 = 1018.
constexpr int kCW = 722;  // A4 portrait
constexpr int kCH = 1018;

// Row y of the capture has the colour of y (red the high byte, green the low byte, blue 0x55),
// so a printed slice tells which rows it came from.
report::ReportColor RowColour(int y) {
    // Row 1018 is 0x3FA and gives 0x03FA55. Colours stay distinct up to row 65535, far beyond the
    // tallest capture here.
    return (static_cast<report::ReportColor>(y >> 8) << 16) |
           (static_cast<report::ReportColor>(y & 0xFF) << 8) | 0x55;
}

// Writes the bytes as blue, green, red, the order of a 24-bit bitmap, so that a pixel read back
// equals RowColour of its row.
Bitmap RowCoded(int32_t width, int32_t height) {
    Bitmap bitmap(width, height, 24);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, p += 3) {
            p[0] = 0x55;
            p[1] = static_cast<uint8_t>(y & 0xFF);
            p[2] = static_cast<uint8_t>(y >> 8);
        }
    }
    return bitmap;
}

// Confirms without changing the printer's mode, so a test picks the paper by setting deviceMode
// before it runs a job.
class ConfirmingDialog : public PrinterChooser {
public:
    bool Choose() override { return true; }
};

// The callbacks hold this and the job holds t, so a Job must stay where it was built. The printer
// is declared first and is therefore destroyed last, after the template that points to it.
struct Job {
    RecordingPrinter printer;
    PrintSheetTemplate t;
    ConfirmingDialog dialog;
    ImagePrintJob job{t};
    std::vector<std::pair<int, int>> progress;
    // Progress starts at sheet 0, so -1 matches no call and nothing is cancelled.
    int cancelAt = -1;

    Job() {
        t.page.SetPrinter(&printer);
        t.page.SetOnSetPrinter([this](report::ReportPage&) { ChoosePrinterAndPaper(t, dialog); });
        // A fixed date keeps the expected footer text the same on every day.
        job.SetToday([] { return std::string("2026/12/14"); });
    }
    // Records each progress call before answering it, so the call that cancels is in the list too.
    // The list grows over several runs unless the test clears it.
    ImagePrintJob::Outcome Run(const Bitmap& capture, bool sharpen = false) {
        return job.Run(capture, {"ページの題名", "http://example.com/a"}, sharpen,
                       [this](int sheet, int total) {
                           progress.emplace_back(sheet, total);
                           return sheet != cancelAt;
                       });
    }
    std::vector<RecordingCanvas::Op> Ops(RecordingCanvas::Kind kind) {
        return printer.Recording().OpsOf(kind);
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(printer.Log().begin(), printer.Log().end(), call));
    }
};

// The captures are exactly as wide as the content, so scaling leaves their rows unchanged and
// slice boundaries can be predicted to the row.
TEST(ImagePrintJob, SheetsCoverTheScaledImage) {
    struct Case {
        int32_t rows;
        int sheets;
    };
    // 2 × 1018 rows fill two sheets exactly; one row more must open a third sheet that holds only
    // that row.
    for (const Case c : {Case{kCH, 1}, Case{2 * kCH, 2}, Case{2 * kCH + 1, 3}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows");
        Job j;
        ASSERT_EQ(j.Run(RowCoded(kCW, c.rows)), ImagePrintJob::Outcome::Printed);
        EXPECT_EQ(j.Count("BeginDoc"), 1);
        // BeginDoc already opens the first sheet, so NewPage is called once less than there are
        // sheets.
        EXPECT_EQ(j.Count("NewPage"), c.sheets - 1);
        EXPECT_EQ(j.Count("EndDoc"), 1);
        EXPECT_EQ(j.printer.Title(), "Orbisk - http://example.com/a");

        // Per sheet: title, counter, address, date, and the slice starting at row sheet × CH.
        const auto texts = j.Ops(RecordingCanvas::Kind::DrawText);
        const auto images = j.Ops(RecordingCanvas::Kind::DrawDib);
        ASSERT_EQ(images.size(), static_cast<size_t>(c.sheets));
        std::vector<std::string> expected, printed;
        for (int sheet = 1; sheet <= c.sheets; ++sheet) {
            expected.insert(
                expected.end(),
                {"ページの題名", "Page - " + std::to_string(sheet) + "/" + std::to_string(c.sheets),
                 "http://example.com/a", "2026/12/14"});
            EXPECT_EQ(images[static_cast<size_t>(sheet - 1)].dibTopLeft,
                      RowColour((sheet - 1) * kCH));
            EXPECT_EQ(images[static_cast<size_t>(sheet - 1)].dibWidth, kCW);
            // The height is that of a full sheet even for the last slice, which is padded rather
            // than shortened.
            EXPECT_EQ(images[static_cast<size_t>(sheet - 1)].dibHeight, kCH);
        }
        for (const auto& op : texts) {
            // Text measuring is recorded as a DrawText as well; only operations without that flag
            // put text on the sheet.
            if (!(op.flags & report::kTextMeasure)) {
                printed.push_back(op.text);
            }
        }
        EXPECT_EQ(printed, expected);

        // The last slice: its rows of the image, then white.
        const report::ReportDib last = j.t.image.Picture().ToBitmap();
        // For 2037 rows this is 2037 - 2 × 1018 = 1, so row 0 of the slice is image and row 1 is
        // already white.
        const int lastRows = c.rows - (c.sheets - 1) * kCH;
        EXPECT_EQ(last.Pixel(kCW - 1, lastRows - 1), RowColour(c.rows - 1));
        if (lastRows < kCH) {
            EXPECT_EQ(last.Pixel(0, lastRows), report::kWhite);
            EXPECT_EQ(last.Pixel(kCW - 1, kCH - 1), report::kWhite);
        }
        ASSERT_NE(j.job.LastImage(), nullptr);
        // LastImage is the whole scaled picture, without the white padding of the last slice.
        EXPECT_EQ(j.job.LastImage()->Height(), c.rows);
        EXPECT_FALSE(j.t.page.Printing());
    }
}

// 1444 × 3000 halves to 722 × 1500, which takes two sheets and so one NewPage.
TEST(ImagePrintJob, GeometryFollowsThePage) {
    Job j;
    ASSERT_EQ(j.Run(RowCoded(1444, 3000)), ImagePrintJob::Outcome::Printed);
    EXPECT_EQ(j.job.LastImage()->Width(), kCW);
    EXPECT_EQ(j.job.LastImage()->Height(), 1500);
    EXPECT_EQ(j.Count("NewPage"), 1);
    EXPECT_EQ(j.t.body.BoundsRect(), (report::ReportRect{37, 37, 37 + kCW, 37 + kCH}));
    // These coordinates are relative to the body: its corner (37, 37) plus (0, 17) gives the
    // printed position (37, 54) checked below.
    EXPECT_EQ(j.t.image.BoundsRect(), (report::ReportRect{0, 17, kCW, 17 + kCH}));
    EXPECT_EQ(j.t.Header.BoundsRect(), (report::ReportRect{0, 0, 720, 17}));
    EXPECT_EQ(j.t.Footer.BoundsRect(), (report::ReportRect{37, 1071, 757, 1087}));
    // The image prints at one layout pixel per image pixel from (37, 54).
    const auto images = j.Ops(RecordingCanvas::Kind::DrawDib);
    const double s = j.t.page.Scale();
    EXPECT_EQ(images[0].rect, report::ToDevice(report::ReportRect{37, 54, 37 + kCW, 54 + kCH}, s));

    // A3 landscape: the template takes the paper's size, the image the new content width.
    j.printer.deviceMode = PrinterMode{8, 2, 0};
    // The second job reuses the template, which must be laid out again: 1587 - 72 = 1515 wide, and
    // 100 × 1515 / 361 = 419.67 rounds to 420 rows.
    ASSERT_EQ(j.Run(RowCoded(361, 100)), ImagePrintJob::Outcome::Printed);
    EXPECT_EQ(j.t.page.Width(), 1587);
    EXPECT_EQ(j.t.body.Width(), 1515);
    EXPECT_EQ(j.job.LastImage()->Width(), 1515);
    EXPECT_EQ(j.job.LastImage()->Height(), 420);
    EXPECT_EQ(j.t.pageCounter.Left(), 1408);
    // The footer stays where it was because A3 landscape is 1123 high, the same as A4 portrait.
    EXPECT_EQ(j.t.Footer.Top(), 1071);
}

TEST(ImagePrintJob, SharpenedOnlyWhenAsked) {
    Job plain, sharp;
    // Soft edges, so that sharpening changes pixels inside the image.
    Bitmap capture(1444, 200, 24);
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 1444; ++x) {
            // Stripes are 7 pixels wide, 3.5 after halving, so every other edge falls inside a
            // scaled pixel.
            std::fill_n(capture.ScanLine(y) + 3 * x, 3,
                        static_cast<uint8_t>((x / 7 + y) % 2 * 200));
        }
    }
    plain.Run(capture, false);
    sharp.Run(capture, true);
    const Bitmap& a = *plain.job.LastImage();
    const Bitmap& b = *sharp.job.LastImage();
    // Filtering the unsharpened result must give the sharpened one, which shows that sharpening
    // comes after scaling, not before.
    const auto expected = BitmapFilter(a, imaging::SharpenPixel, 0);
    ASSERT_EQ(b.Height(), expected->Height());
    int differing = 0;
    for (int32_t y = 0; y < b.Height(); ++y) {
        EXPECT_EQ(std::memcmp(b.ScanLine(y), expected->ScanLine(y), b.RowBytes()), 0);
        differing += std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes()) != 0;
    }
    // Without this the test would also pass if the filter changed nothing.
    EXPECT_GT(differing, 0);
}

TEST(ImagePrintJob, FailureAfterBeginDocEndsTheJob) {
    Job j;
    // An empty bitmap can't be scaled. The exception reaches the caller, but the document already
    // begun must be aborted on the way out.
    EXPECT_THROW(j.Run(Bitmap()), std::invalid_argument);
    EXPECT_EQ(j.printer.Log().back(), "Abort");
    EXPECT_FALSE(j.t.page.Printing());
    EXPECT_EQ(j.Run(RowCoded(kCW, 10)), ImagePrintJob::Outcome::Printed) << "the next job works";
}

TEST(ImagePrintJob, CancelEndsTheJobAndTheNextOneWorks) {
    Job j;
    j.cancelAt = 3;
    EXPECT_EQ(j.Run(RowCoded(kCW, 5 * kCH)), ImagePrintJob::Outcome::Cancelled);
    // The call with 0 comes before scaling, the others before their sheet is drawn: refusing sheet
    // 3 leaves two images printed.
    EXPECT_EQ(j.progress, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}}));
    EXPECT_EQ(j.Ops(RecordingCanvas::Kind::DrawDib).size(), 2u);
    EXPECT_EQ(j.printer.Log().back(), "Abort");
    EXPECT_EQ(j.Count("EndDoc"), 0);
    EXPECT_FALSE(j.t.page.Printing());

    j.cancelAt = -1;
    j.progress.clear();
    EXPECT_EQ(j.Run(RowCoded(kCW, 10)), ImagePrintJob::Outcome::Printed);
    EXPECT_EQ(j.progress, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));

    // The log still holds the earlier jobs, so the last entry is what tells how this one ended.
    j.cancelAt = 0;  // before the image is even scaled
    EXPECT_EQ(j.Run(RowCoded(kCW, 10)), ImagePrintJob::Outcome::Cancelled);
    EXPECT_EQ(j.printer.Log().back(), "Abort");
}

}  // namespace
}  // namespace orbisk::print
