/*
 * Paints a report form that is in design mode onto a canvas that records drawing operations
 * instead of showing them, then compares the recorded coordinates, colours and pen styles with
 * exact pixels. The fixture supplies the form, one page and the canvas; a test adds panels, grids,
 * images or text under the page and calls either Render for the page with its children or one of
 * the Paint functions for a single item. Operations pile up on the canvas until ClearOps, so a
 * test that paints again clears it first.
 */
#include "print/report/ReportLayoutView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "print/report/RecordingCanvas.h"
#include "print/report/ReportForm.h"
#include "print/report/ReportGrid.h"
#include "print/report/ReportImage.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportPage.h"
#include "print/report/ReportText.h"

namespace orbisk::report {
namespace {

using Kind = RecordingCanvas::Kind;
using Op = RecordingCanvas::Op;

// Keeps the order of recording, so an index into the result also tells what was painted first.
std::vector<Op> Matching(const std::vector<Op>& ops, auto predicate) {
    std::vector<Op> found;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(found), predicate);
    return found;
}

class ReportLayoutViewTest : public ::testing::Test {
protected:
    ReportLayoutViewTest() {
        form.SetDesigning(true);
        page.SetParent(&form);
    }

    // The form must stay declared before the page: members are initialised in declaration order,
    // and the page reference is bound to what form.Create returns.
    ReportForm form;
    ReportPage& page = form.Create<ReportPage>("LightRep1");
    RecordingCanvas canvas;
};

TEST_F(ReportLayoutViewTest, PageGridEveryFiveMillimetresSolidAtCentimetres) {
    ReportLayoutView::PaintPage(page, canvas);
    // A line with the same x at both ends is vertical, and the grey tells the grid apart from
    // other lines.
    const auto vertical = Matching(canvas.OpsOf(Kind::Line), [](const Op& op) {
        return op.from.x == op.to.x && op.pen.color == 0xC0C0C0u;
    });
    ASSERT_EQ(vertical.size(), 42u);  // 18.9 × 42 = 793.8 < 794
    // Positions are multiples of 18.9 cut down, not rounded: 18.9 gives 18, 37.8 gives 37, 56.7
    // gives 56 and 793.8 gives 793. Odd multiples are the dotted half centimetres, even ones the
    // solid centimetres.
    EXPECT_EQ(vertical[0].from.x, 18);
    EXPECT_EQ(vertical[0].pen.style, PenStyle::Dot);
    EXPECT_EQ(vertical[1].from.x, 37);
    EXPECT_EQ(vertical[1].pen.style, PenStyle::Solid);
    EXPECT_EQ(vertical[2].from.x, 56);
    EXPECT_EQ(vertical[41].from.x, 793);
    const auto numbers = canvas.OpsOf(Kind::DrawTextAt);
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(numbers[0].text, "0");
    EXPECT_EQ(numbers[0].from, (ReportPoint{1, 1}));
    EXPECT_EQ(numbers[1].from, (ReportPoint{38, 1}));
    EXPECT_EQ(numbers[2].from, (ReportPoint{76, 1}));  // Trunc(75.6) + 1
    EXPECT_EQ(numbers[1].font.size, 8);
    EXPECT_EQ(numbers[1].font.color, kSilver);
    // The page's name is painted after the ruler numbers, which is why it is the last text and
    // adds one to the count below.
    EXPECT_EQ(numbers.back().text, "LightRep1");
    EXPECT_EQ(numbers.back().from, (ReportPoint{4, 4}));
    // 21 along the top (0..21 cm within 794) and 30 down the left (0..29 within 1123).
    EXPECT_EQ(numbers.size(), 22u + 30u + 1u);
}

TEST_F(ReportLayoutViewTest, PanelsContinueThePageGridAndOutlineThemselves) {
    auto& panel = form.Create<ReportLayoutPanel>("Header");
    panel.SetParent(&page);
    panel.SetBounds(37, 37, 720, 17);
    ReportLayoutView::Render(page, canvas);
    // Coordinates of an operation are relative to its origin, so the panel's own painting is
    // picked out by the panel's corner on the page.
    const auto atPanel = [](const Op& op) { return op.origin == ReportPoint{37, 37}; };
    const auto inPanel = Matching(canvas.Ops(), atPanel);
    const auto grid = Matching(inPanel, [](const Op& op) {
        return op.kind == Kind::Line && op.from.x == op.to.x && op.pen.color == 0xC0C0C0u;
    });
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid[0].from.x, 0) << "page line at 37 is the panel's x 0";
    // The page line at 56 falls at 56 - 37 = 19 inside the panel; a grid started afresh at the
    // panel's edge would give 18 here.
    EXPECT_EQ(grid[1].from.x, 19);
    const auto outline = Matching(
        inPanel, [](const Op& op) { return op.kind == Kind::Line && op.pen.color == kBlue; });
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0].pen.style, PenStyle::Dot);
    // The right side is drawn on the last pixel inside the panel, 720 - 1 = 719.
    EXPECT_EQ(outline[1].from, (ReportPoint{719, 0}));
    const auto names = Matching(inPanel, [](const Op& op) { return op.kind == Kind::DrawTextAt; });
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, "Header");
    EXPECT_EQ(names[0].from, (ReportPoint{2, 2}));
}

TEST_F(ReportLayoutViewTest, GridCellBoundariesAndBackground) {
    auto& grid = form.Create<ReportGrid>("Grid");
    grid.SetParent(&page);
    grid.SetBounds(0, 0, 100, 50);
    grid.SetColCount(3);
    grid.SetRowCount(2);
    ReportLayoutView::PaintGrid(grid, canvas);
    const auto fills = canvas.OpsOf(Kind::FillRect);
    // The whole grid is filled grey first, then the top left cell white: 100 / 3 gives 33 wide and
    // 50 / 2 gives 25 high.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].brush.color, 0xEFEFEFu);
    EXPECT_EQ(fills[1].rect, (ReportRect{0, 0, 33, 25}));
    EXPECT_EQ(fills[1].brush.color, kWhite);
    const auto blue =
        Matching(canvas.OpsOf(Kind::Line), [](const Op& op) { return op.pen.color == kBlue; });
    std::vector<int> xs, ys;
    // Vertical lines give their x to xs, the others their y to ys, both in painting order.
    for (const Op& op : blue) {
        (op.from.x == op.to.x ? xs : ys).push_back(op.from.x == op.to.x ? op.from.x : op.from.y);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 33, 66, 99}));
    // The closing line stays inside the bounds: 2 × 25 would be 50, one past the last row of
    // pixels, so it is drawn at 49.
    EXPECT_EQ(ys, (std::vector<int>{0, 25, 49}));

    canvas.ClearOps();
    grid.SetColCount(1);
    grid.SetRowCount(1);
    ReportLayoutView::PaintGrid(grid, canvas);
    EXPECT_EQ(canvas.OpsOf(Kind::FillRect).size(), 1u) << "one cell: white only";
}

TEST_F(ReportLayoutViewTest, ImagesAndTextItems) {
    auto& panel = form.Create<ReportLayoutPanel>("Panel");
    panel.SetParent(&page);
    auto& image = form.Create<ReportImage>("LRImage1");
    image.SetParent(&panel);
    image.SetBounds(0, 17, 100, 50);
    // With no picture assigned yet, the image is represented by its name and green lines.
    ReportLayoutView::PaintImage(image, canvas);
    EXPECT_EQ(canvas.OpsOf(Kind::DrawTextAt)[0].text, "LRImage1");
    EXPECT_EQ(canvas.OpsOf(Kind::Line)[0].pen.color, kGreen);

    canvas.ClearOps();
    // The 10 by 5 picture is smaller than the 100 by 50 bounds, so its own size and the stretched
    // size cannot be confused.
    image.Picture().AssignBitmap(ReportDib(10, 5));
    image.Paint(canvas);
    EXPECT_EQ(canvas.OpsOf(Kind::DrawDib)[0].rect, (ReportRect{0, 0, 10, 5}));
    canvas.ClearOps();
    image.SetStretch(true);
    image.Paint(canvas);
    EXPECT_EQ(canvas.OpsOf(Kind::DrawDib)[0].rect, (ReportRect{0, 0, 100, 50}));

    auto& item = form.Create<ReportText>("LRItem2");
    item.SetParent(&panel);
    item.SetBounds(5, 0, 100, 17);
    item.SetText("タイトル");
    canvas.ClearOps();
    ReportLayoutView::Render(page, canvas);
    const auto texts = canvas.OpsOf(Kind::DrawText);
    // Names of items go through DrawTextAt, so the one DrawText operation is the text item's
    // content.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect, (ReportRect{2, 2, 99, 16}));
    EXPECT_EQ(texts[0].origin, (ReportPoint{5, 0}));
}

}  // namespace
}  // namespace orbisk::report
