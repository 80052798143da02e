/*
 * Drives one report text item against a canvas that records drawing operations, then compares
 * rectangles, pens, brushes, flags and order with numbers worked out by hand. The fixture parents
 * the item to a panel and gives it a fixed text, and its print helper returns the operations of a
 * single run. Printing takes a layout rectangle, a scale and a status, while the design view
 * paints without them. The remaining cases cover property limits, font inheritance and the masks
 * that turn stored text into displayed text.
 */
#include "print/report/ReportText.h"

#include <gtest/gtest.h>

#include "print/report/RecordingCanvas.h"
#include "print/report/ReportLayoutPanel.h"

namespace orbisk::report {
namespace {

using Kind = RecordingCanvas::Kind;
// 7016 device pixels over 1123 layout pixels, about 6.2476. The fraction matters, because the
// expected coordinates below depend on how each product is cut to a whole number.
constexpr double kA4At600Dpi = 7016.0 / 1123.0;

class ReportTextTest : public ::testing::Test {
protected:
    ReportTextTest() : item(panel.Create<ReportText>("Item")) {
        item.SetParent(&panel);
        item.SetText("Page - 2/5");
    }

    std::vector<RecordingCanvas::Op> Print(const ReportRect& r, double scale,
                                           PrintStatus status = PrintStatus::Print) {
        // The canvas keeps appending operations, so without this a second run in the same test
        // would also return those of the first.
        canvas.ClearOps();
        item.PrintItem(canvas, r, scale, status);
        return canvas.Ops();
    }

    // Must be declared before the item reference, because the constructor binds that reference to
    // an object created through this panel.
    ReportLayoutPanel panel{nullptr};
    ReportText& item;
    RecordingCanvas canvas;
};

TEST_F(ReportTextTest, Defaults) {
    EXPECT_EQ(item.Width(), 65);
    EXPECT_EQ(item.Height(), 17);
    EXPECT_EQ(item.Align(), ElementAlign::None);
    EXPECT_EQ(item.Alignment(), HorizontalAlign::Left);
    EXPECT_EQ(item.Color(), kWhite);
    EXPECT_FALSE(item.ParentColor());
    EXPECT_TRUE(item.ParentFont());
    EXPECT_EQ(item.HMargin(), 2);
    EXPECT_EQ(item.VMargin(), 2);
    EXPECT_EQ(item.Layout(), VerticalAlign::Top);
    EXPECT_EQ(item.LineColor(), kBlack);
    EXPECT_EQ(item.LineTop(), LineStyle::None);
    // Transparent is the default, so tests that expect a background fill have to switch it off
    // first.
    EXPECT_TRUE(item.Transparent());
    EXPECT_FALSE(item.WordWrap());
    EXPECT_EQ(item.Font().name, "Noto Sans CJK JP");
    EXPECT_EQ(item.Font().size, 9.0);
}

TEST_F(ReportTextTest, MarginsOutsideTheRangeAreIgnored) {
    const std::pair<int, int> cases[] = {
        {255, 255}, {256, 255}, {-255, -255}, {-256, -255}, {0, 0}};
    // Order matters: an ignored value shows only as the previous one surviving. 256 must leave the
    // 255 set just before it, and -256 must leave -255. The closing zero shows that values inside
    // the range are still accepted afterwards.
    for (auto [value, expected] : cases) {
        item.SetHMargin(value);
        item.SetVMargin(value);
        EXPECT_EQ(item.HMargin(), expected) << value;
        EXPECT_EQ(item.VMargin(), expected) << value;
    }
}

TEST_F(ReportTextTest, WorkedNumbersAtA4On600Dpi) {
    item.SetTransparent(false);
    item.SetColor(0x123456);
    item.SetLineTop(LineStyle::Single);
    item.SetLineLeft(LineStyle::Half);
    item.SetLineRight(LineStyle::Double);
    item.SetLineBottom(LineStyle::Single);
    item.SetLineColor(0xFF0000);
    const auto ops = Print({37, 38, 798, 55}, kA4At600Dpi);

    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].kind, Kind::FillRect);
    // The right and bottom edges lose one layout pixel before scaling: 798 - 1 = 797, times 6.2476
    // gives 4979, and 55 - 1 = 54 gives 337. Left and top scale directly, 37 to 231 and 38 to 237.
    const ReportRect c{231, 237, 4979, 337};
    EXPECT_EQ(ops[0].rect, c);
    EXPECT_EQ(ops[0].brush, (ReportBrush{BrushStyle::Solid, 0x123456}));
    EXPECT_EQ(ops[1].kind, Kind::DrawText);
    EXPECT_EQ(ops[1].rect, (ReportRect{231 + 12, 237 + 12, 4979, 337})) << "HMargin 2 → 12";
    EXPECT_EQ(ops[1].flags, kTextSingleLine | kTextLeft);

    struct Line {
        ReportPoint from, to;
        int width;
    };
    // Lines follow the text in the order top, left, right, bottom. The horizontal ones and the
    // left one start at 225, which is 231 less 6, the whole part of the scale. Half of 6.2476 is
    // cut to a width of 3 and twice it to 12.
    const Line lines[] = {{{225, 231}, {4979, 231}, 7},
                          {{225, 231}, {225, 337}, 3},
                          {{4979, 231}, {4979, 337}, 12},
                          {{225, 337}, {4979, 337}, 7}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[2 + i].kind, Kind::Line);
        EXPECT_EQ(ops[2 + i].from, lines[i].from);
        EXPECT_EQ(ops[2 + i].to, lines[i].to);
        EXPECT_EQ(ops[2 + i].pen.width, lines[i].width);
        EXPECT_EQ(ops[2 + i].pen.color, 0xFF0000u);
    }
}

TEST_F(ReportTextTest, HalfLineAtScaleOneIsTheThinnestPen) {
    item.SetLineBottom(LineStyle::Half);
    // The comma operator finishes the print run, drops its result and only then queries the
    // canvas. Half a pixel at scale 1 is cut to width 0, and the start lies one pixel left of the
    // item.
    const auto lines = (Print({0, 0, 65, 17}, 1.0), canvas.OpsOf(Kind::Line));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.width, 0);
    EXPECT_EQ(lines[0].from, (ReportPoint{-1, 16}));
}

TEST_F(ReportTextTest, TransparentItemPaintsNoBackground) {
    Print({0, 0, 65, 17}, 1.0);
    EXPECT_TRUE(canvas.OpsOf(Kind::FillRect).empty());
    const auto texts = canvas.OpsOf(Kind::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].brush.style, BrushStyle::Clear);
}

TEST_F(ReportTextTest, PlacementOfTheTextBox) {
    // Fixed metrics: 8 px per character, 16 px lines; "Page - 2/5" measures 80 × 16.
    struct Case {
        HorizontalAlign alignment;
        VerticalAlign layout;
        bool wordWrap;
        ReportRect r;
        ReportRect expected;
        unsigned flags;
    };
    // Each box first loses a pixel at the right and bottom, so 101 × 31 becomes 100 × 30. Bottom
    // alignment then gives 30 - 16 - 2 = 12 for the top. In the wrapped case three lines take 48
    // pixels, so the top is 60 - 48 - 2 = 10.
    const Case cases[] = {
        {HorizontalAlign::Left,
         VerticalAlign::Top,
         false,
         {0, 0, 101, 31},
         {2, 2, 100, 30},
         kTextSingleLine | kTextLeft},
        {HorizontalAlign::Right,
         VerticalAlign::Bottom,
         false,
         {0, 0, 101, 31},
         {0, 12, 98, 30},
         kTextSingleLine | kTextRight},
        // Free height 30 - 16 = 14 → 7; 29 - 16 = 13 → 6 (toward zero).
        {HorizontalAlign::Center,
         VerticalAlign::Center,
         false,
         {0, 0, 101, 31},
         {0, 7, 100, 30},
         kTextSingleLine | kTextCenter},
        {HorizontalAlign::Center,
         VerticalAlign::Center,
         false,
         {0, 0, 101, 30},
         {0, 6, 100, 29},
         kTextSingleLine | kTextCenter},
        // Word wrap measures in the width less the margin: 80 px in 38 px needs 3 lines.
        {HorizontalAlign::Left,
         VerticalAlign::Bottom,
         true,
         {0, 0, 41, 61},
         {2, 10, 40, 60},
         kTextWordBreak | kTextLeft},
    };
    for (const Case& c : cases) {
        // The expected top differs in every case, so it is enough to identify the failing one.
        SCOPED_TRACE(c.expected.top);
        item.SetAlignment(c.alignment);
        item.SetLayout(c.layout);
        item.SetWordWrap(c.wordWrap);
        Print(c.r, 1.0);
        const auto texts = canvas.OpsOf(Kind::DrawText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rect, c.expected);
        EXPECT_EQ(texts[0].flags, c.flags);
        EXPECT_EQ(texts[0].text, "Page - 2/5");
    }
}

TEST_F(ReportTextTest, CentreRoundsTowardZeroWhenTheTextIsTallerThanTheBox) {
    item.SetLayout(VerticalAlign::Center);
    Print({0, 0, 65, 14}, 1.0);  // free height 13 - 16 = -3 → -1
    // Rounding down would give -2 here, so replacing the division with a floor or a shift of a
    // negative value would fail this check.
    EXPECT_EQ(canvas.OpsOf(Kind::DrawText)[0].rect.top, -1);
}

TEST_F(ReportTextTest, StatusesChooseWhatPrints) {
    item.SetTransparent(false);
    item.SetLineTop(LineStyle::Single);
    struct Case {
        PrintStatus status;
        std::size_t fills, texts, lines;
    };
    // The fill appears under every status, even Skip. LinesOnly drops just the text, and Skip
    // drops the lines as well.
    const Case cases[] = {{PrintStatus::Print, 1, 1, 1},
                          {PrintStatus::LinesOnly, 1, 0, 1},
                          {PrintStatus::Skip, 1, 0, 0}};
    for (const Case& c : cases) {
        Print({0, 0, 65, 17}, 2.0, c.status);
        EXPECT_EQ(canvas.OpsOf(Kind::FillRect).size(), c.fills);
        EXPECT_EQ(canvas.OpsOf(Kind::DrawText).size(), c.texts);
        EXPECT_EQ(canvas.OpsOf(Kind::Line).size(), c.lines);
    }
}

TEST_F(ReportTextTest, DesignViewColoursLinesByStyleWithoutOffset) {
    item.SetLineTop(LineStyle::Single);
    item.SetLineLeft(LineStyle::Half);
    item.SetLineBottom(LineStyle::Double);
    item.SetLineColor(0xFF0000);
    // A blue pen is left on the canvas so that a line drawn without setting its own pen would show
    // up. The red line colour must not appear either, since the design view picks gray, silver or
    // black from the line style.
    canvas.SetPen({1, kBlue, PenStyle::Solid});
    item.Paint(canvas);
    const auto lines = canvas.OpsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pen, (ReportPen{1, kGray, PenStyle::Solid}));
    EXPECT_EQ(lines[1].pen, (ReportPen{1, kSilver, PenStyle::Solid}));
    EXPECT_EQ(lines[2].pen, (ReportPen{1, kBlack, PenStyle::Solid}));
    EXPECT_EQ(lines[0].from, (ReportPoint{0, 0}));
    EXPECT_EQ(lines[2].from, (ReportPoint{0, 16}));
    EXPECT_TRUE(canvas.OpsOf(Kind::FillRect).empty()) << "transparent: no fill in design view";
}

TEST_F(ReportTextTest, FontComesFromTheParentChain) {
    ReportFont big;
    big.size = 12;
    // Set on the panel only; the item picks it up because its ParentFont flag is still true.
    // Giving the item its own font clears that flag.
    panel.SetFont(big);
    Print({0, 0, 65, 17}, 1.0);
    EXPECT_EQ(canvas.OpsOf(Kind::DrawText)[0].font.size, 12);
    ReportFont own;
    own.name = "Noto Serif CJK JP";
    item.SetFont(own);
    EXPECT_FALSE(item.ParentFont());
    EXPECT_EQ(item.Font().name, "Noto Serif CJK JP");
}

TEST_F(ReportTextTest, DisplayMask) {
    struct Case {
        const char* mask;
        const char* text;
        const char* shown;
    };
    // Masks without semicolons format numbers, and an empty text stays empty instead of becoming
    // 0. In the three-part masks the last part is the filler, so "ab" under four letter places
    // becomes "ab**". With 0 in the middle the text lacks the dash and gains it, as "1234ab" does;
    // with 1 the text already contains it.
    const Case cases[] = {
        {"", "12345", "12345"},
        {"#,##0", "", ""},
        {"#,##0", "1234567", "1,234,567"},
        {"0.00", "3.14159", "3.14"},
        {"0.0#", "-2.5", "-2.5"},
        {"#,##0円", "1500", "1,500円"},
        {"000", "7", "007"},
        {"0000-LL;0;_", "1234ab", "1234-ab"},
        {"LL-00;1;_", "AB-12", "AB-12"},
        {">LL-00;0; ", "ab12", "AB-12"},
        {"LLLL;0;*", "ab", "ab**"},
    };
    for (const Case& c : cases) {
        item.SetDisplayMask(c.mask);
        item.SetText(c.text);
        EXPECT_EQ(item.DisplayText(), c.shown) << c.mask << " " << c.text;
    }
}

TEST_F(ReportTextTest, NumericTextThatIsNoNumberRaisesAConversionError) {
    item.SetDisplayMask("0.00");
    item.SetText("1.2.3");
    // Storing the text succeeds; the conversion, and so the exception, comes only when the
    // displayed form is requested.
    EXPECT_THROW(item.DisplayText(), std::invalid_argument);
}

}  // namespace
}  // namespace orbisk::report
