/*
 * Checks how a layout panel prints its content: first its own items, then the panels nested in it,
 * each offset by its parent's corner. The fixture builds a two-level tree with a text, an image
 * and an inner panel, prints it into a RecordingCanvas and counts or measures the recorded calls.
 * Further tests cover the statuses a before event can set and content that reaches past the
 * panel's edge.
 */
#include "print/report/ReportLayoutPanel.h"

#include <gtest/gtest.h>

#include "print/report/RecordingCanvas.h"
#include "print/report/ReportForm.h"
#include "print/report/ReportImage.h"
#include "print/report/ReportPage.h"
#include "print/report/ReportText.h"

namespace orbisk::report {
namespace {

using Kind = RecordingCanvas::Kind;

// The text has a bottom line so that lines can be counted apart from text. The 4 by 4 bitmap is
// smaller than its 40 by 40 image element and prints at its own size.
class ReportLayoutPanelTest : public ::testing::Test {
protected:
    ReportLayoutPanelTest() {
        outer.SetParent(&page);
        outer.SetBounds(10, 20, 300, 100);
        text.SetParent(&outer);
        text.SetBounds(5, 6, 50, 17);
        text.SetText("text");
        text.SetLineBottom(LineStyle::Single);
        image.SetParent(&outer);
        image.SetBounds(60, 0, 40, 40);
        image.Picture().AssignBitmap(ReportDib(4, 4, 0x00FF00));
        inner.SetParent(&outer);
        inner.SetBounds(0, 50, 300, 30);
        innerText.SetParent(&inner);
        innerText.SetBounds(1, 2, 30, 17);
        innerText.SetText("inner");
    }

    ReportForm form;
    ReportPage& page = form.Create<ReportPage>("Page");
    ReportLayoutPanel& outer = form.Create<ReportLayoutPanel>("Outer");
    ReportText& text = form.Create<ReportText>("Text");
    ReportImage& image = form.Create<ReportImage>("Image");
    ReportLayoutPanel& inner = form.Create<ReportLayoutPanel>("Inner");
    ReportText& innerText = form.Create<ReportText>("InnerText");
    RecordingCanvas canvas;
};

TEST_F(ReportLayoutPanelTest, PrintsItemsThenNestedPanelsShiftedByTheirCorners) {
    // The rectangle passed in decides the position; the panel's own corner (10, 20) is not added.
    outer.PrintPanel(canvas, {100, 200, 400, 300}, 1.0);
    const auto texts = canvas.OpsOf(Kind::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "text");
    // 100 for the panel plus 5 for the item, then 2 for the inset of the text inside its item.
    EXPECT_EQ(texts[0].rect.left, 105 + 2);
    EXPECT_EQ(texts[1].text, "inner");
    EXPECT_EQ(texts[1].rect.left, 100 + 1 + 2);
    // Offsets add up through the levels: 200 for the outer panel, 50 for the inner one, 2 for the
    // item and 2 for the text inset.
    EXPECT_EQ(texts[1].rect.top, 200 + 50 + 2 + 2);
    const auto images = canvas.OpsOf(Kind::DrawDib);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, (ReportRect{160, 200, 164, 204}));
}

TEST_F(ReportLayoutPanelTest, BeforePrintStatuses) {
    struct Case {
        PrintStatus status;
        std::size_t texts, lines, images;
        bool afterPrint;
    };
    // The inner panel runs its own BeforePrint and prints in full.
    const Case cases[] = {{PrintStatus::Print, 2, 1, 1, true},
                          {PrintStatus::LinesOnly, 1, 1, 0, true},
                          {PrintStatus::Skip, 0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        canvas.ClearOps();
        ReportRect seen;
        bool after = false;
        // Both handlers refer to variables of this iteration and are replaced at the start of the
        // next one, before it prints.
        outer.SetBeforePrint([&](ReportPanel& sender, const ReportRect& r, PrintStatus& s) {
            EXPECT_EQ(&sender, &outer);
            seen = r;
            s = c.status;
        });
        outer.SetAfterPrint([&](ReportObject& sender) {
            EXPECT_EQ(&sender, &outer);
            after = true;
        });
        outer.PrintPanel(canvas, {1, 2, 301, 102}, 1.0);
        EXPECT_EQ(seen, (ReportRect{1, 2, 301, 102}));
        EXPECT_EQ(canvas.OpsOf(Kind::DrawText).size(), c.texts);
        EXPECT_EQ(canvas.OpsOf(Kind::Line).size(), c.lines);
        EXPECT_EQ(canvas.OpsOf(Kind::DrawDib).size(), c.images);
        EXPECT_EQ(after, c.afterPrint);
    }
}

TEST_F(ReportLayoutPanelTest, NothingIsClippedToThePanel) {
    // The item spans 250 to 450 in a panel 300 wide. Its text still ends at 450 - 1 = 449, so
    // neither the rectangle nor the item is shortened.
    text.SetBounds(250, 90, 200, 40);
    outer.PrintPanel(canvas, {0, 0, 300, 100}, 1.0);
    EXPECT_EQ(canvas.OpsOf(Kind::DrawText)[0].rect.right, 449);
}

}  // namespace
}  // namespace orbisk::report
