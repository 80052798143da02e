/*
 * Checks how a report grid divides its rectangle into equal cells and prints one shared cell panel
 * once per cell. The tests set counts, bounds and handlers on a fresh grid, then read the outcome
 * from panel bounds, from events noted by the handlers, or from drawing calls kept by a
 * RecordingCanvas. Printing runs from the grid's before event through a per-cell event and the
 * cell panel's own events to the grid's after event, and a PrintStatus changed on the way decides
 * how much of the rest happens. The last tests cover allowed parents and sub panels that follow
 * the cell size.
 */
#include "print/report/ReportGrid.h"

#include <gtest/gtest.h>

#include "print/report/RecordingCanvas.h"
#include "print/report/ReportError.h"
#include "print/report/ReportForm.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportPage.h"
#include "print/report/ReportSubPanel.h"
#include "print/report/ReportText.h"

namespace orbisk::report {
namespace {

using Kind = RecordingCanvas::Kind;

// form has to stay the first member, because page and grid are initialised from it. The page is
// given no parent and is not shown, so layout in these tests comes from the grid's own setters.
class ReportGridTest : public ::testing::Test {
protected:
    ReportGridTest() {
        grid.SetParent(&page);
        grid.SetBounds(0, 0, 200, 100);
    }

    ReportForm form;
    ReportPage& page = form.Create<ReportPage>("Page");
    ReportGrid& grid = form.Create<ReportGrid>("Grid");
    RecordingCanvas canvas;
};

TEST_F(ReportGridTest, Defaults) {
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.PrintDirection(), GridDirection::Across);
    EXPECT_EQ(grid.CellPanel().Align(), ElementAlign::Client);
    EXPECT_EQ(grid.CellPanel().Parent(), &grid);
}

// Cell sizes are whole pixels, rounded down: 200 / 3 columns gives 66 and 100 / 4 rows gives 25. A
// count change resizes the cell panel at once, before any print.
TEST_F(ReportGridTest, CellPanelFillsTheFirstCell) {
    grid.SetColCount(3);
    EXPECT_EQ(grid.CellPanel().BoundsRect(), (ReportRect{0, 0, 66, 100}));
    grid.SetRowCount(4);
    EXPECT_EQ(grid.CellPanel().BoundsRect(), (ReportRect{0, 0, 66, 25}));
    grid.SetColCount(1);
    EXPECT_EQ(grid.CellPanel().BoundsRect(), (ReportRect{0, 0, 200, 25}));
}

TEST_F(ReportGridTest, CountsThatLeaveCellsUnderTenPixelsAreRefused) {
    // With 25 pixels each way, three cells would get 8 pixels each and are refused, while two get
    // 12 and pass.
    grid.SetBounds(0, 0, 25, 25);
    struct Case {
        int count;
        bool accepted;
    };
    // The rows share one grid, so their order matters: the refused counts meet the starting value
    // 1, and the second 2 shows that setting the current count again is accepted.
    const Case cases[] = {{3, false}, {0, false}, {-1, false}, {2, true}, {2, true}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Read before the attempt, so the checks after the catch blocks prove that a refused count
        // leaves both values as they were.
        const int cols = grid.ColCount();
        const int rows = grid.RowCount();
        if (c.accepted) {
            grid.SetColCount(c.count);
            grid.SetRowCount(c.count);
            EXPECT_EQ(grid.ColCount(), c.count);
            EXPECT_EQ(grid.RowCount(), c.count);
            continue;
        }
        try {
            grid.SetColCount(c.count);
            // FAIL returns from the test body and does not throw, so the catch below cannot hide
            // it.
            FAIL();
        } catch (const ReportError& e) {
            EXPECT_STREQ(e.what(), "列数が有効範囲を超えています");
        }
        try {
            grid.SetRowCount(c.count);
            FAIL();
        } catch (const ReportError& e) {
            EXPECT_STREQ(e.what(), "行数が有効範囲を超えています");
        }
        EXPECT_EQ(grid.ColCount(), cols);
        EXPECT_EQ(grid.RowCount(), rows);
    }
}

// Down finishes a column before moving right. Across and AcrossToo share one order, finishing a
// row before moving down.
TEST_F(ReportGridTest, VisitingOrders) {
    grid.SetColCount(2);
    grid.SetRowCount(2);
    struct Case {
        GridDirection direction;
        std::vector<std::pair<int, int>> cells;  // (col, row)
    };
    const Case cases[] = {
        {GridDirection::Down, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {GridDirection::Across, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {GridDirection::AcrossToo, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> visited;
        grid.SetPrintDirection(c.direction);
        // The handler refers to this iteration's visited list, so it must be replaced before the
        // next print, when that list no longer exists.
        grid.SetOnPrintPanel(
            [&](ReportGrid& sender, int col, int row, const ReportRect&, PrintStatus& status) {
                EXPECT_EQ(&sender, &grid);
                EXPECT_EQ(status, PrintStatus::Print);
                visited.emplace_back(col, row);
            });
        grid.PrintPanel(canvas, grid.BoundsRect(), 1.0);
        EXPECT_EQ(visited, c.cells);
    }
}

TEST_F(ReportGridTest, CellsPrintTheCellPanelItemsAtTheirOffsets) {
    // The size does not divide evenly, which makes rounding visible. Offsets are rounded down from
    // the exact multiple and not summed from cell widths, so the third column starts at 67, not
    // 66.
    grid.SetBounds(0, 0, 101, 61);
    grid.SetColCount(3);  // cell 33 wide, columns at 0, 33.67 → 33, 67.33 → 67
    grid.SetRowCount(2);  // cell 30 high, rows at 0, 30.5 → 30
    auto& item = form.Create<ReportText>("Cell");
    item.SetParent(&grid);
    EXPECT_EQ(item.Parent(), &grid.CellPanel()) << "items placed on a grid go to its cell panel";
    // The cell panel is left out of the stored children; the item appears as if it sat on the grid
    // directly.
    EXPECT_EQ(grid.StoredChildren(), (std::vector<ReportElement*>{&item}));
    item.SetBounds(1, 2, 20, 10);
    // An opaque text fills its background, so every printed copy leaves one FillRect that shows
    // where it landed.
    item.SetTransparent(false);

    std::vector<ReportRect> cells;
    grid.SetOnPrintPanel(
        [&](ReportGrid&, int, int, const ReportRect& r, PrintStatus&) { cells.push_back(r); });
    grid.PrintPanel(canvas, {10, 20, 111, 81}, 1.0);
    const std::vector<ReportRect> expected = {{10, 20, 43, 50},  {43, 20, 76, 50},
                                              {77, 20, 110, 50}, {10, 50, 43, 80},
                                              {43, 50, 76, 80},  {77, 50, 110, 80}};
    EXPECT_EQ(cells, expected);
    const auto fills = canvas.OpsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 6u);
    // Third cell at (77, 20) plus the item's offset (1, 2) gives (78, 22). The fill ends one pixel
    // short of the item's size: 78 + 20 - 1 = 97 and 22 + 10 - 1 = 31.
    EXPECT_EQ(fills[2].rect, (ReportRect{78, 22, 97, 31}));
}

// A status set in the per-cell event is handed on to the cell panel's before event, where it can
// be changed again.
TEST_F(ReportGridTest, CellStatusesAndEvents) {
    grid.SetColCount(2);
    auto& item = form.Create<ReportText>("Cell");
    item.SetParent(&grid);
    item.SetText("x");
    item.SetLineTop(LineStyle::Single);

    std::vector<std::string> events;
    grid.SetBeforePrint([&](ReportPanel& sender, const ReportRect&, PrintStatus&) {
        EXPECT_EQ(&sender, &grid);
        events.push_back("grid before");
    });
    grid.SetAfterPrint([&](ReportObject&) { events.push_back("grid after"); });
    grid.SetOnPrintPanel([&](ReportGrid&, int col, int, const ReportRect&, PrintStatus& s) {
        events.push_back("cell " + std::to_string(col));
        if (col == 0) {
            s = PrintStatus::LinesOnly;
        }
    });
    grid.SetBeforePrintPanel([&](ReportPanel& sender, const ReportRect&, PrintStatus& s) {
        EXPECT_EQ(&sender, &grid.CellPanel());
        // The number shows which status arrived: 1 for the LinesOnly set on column 0, and 0 for
        // the untouched Print on column 1.
        events.push_back("before " + std::to_string(static_cast<int>(s)));
    });
    grid.SetAfterPrintPanel([&](ReportObject&) { events.push_back("after"); });
    grid.PrintPanel(canvas, grid.BoundsRect(), 1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"grid before", "cell 0", "before 1", "after",
                                                "cell 1", "before 0", "after", "grid after"}));
    EXPECT_EQ(canvas.OpsOf(Kind::DrawText).size(), 1u) << "lines only in the first cell";
    EXPECT_EQ(canvas.OpsOf(Kind::Line).size(), 2u);

    events.clear();
    canvas.ClearOps();
    // The two ways to skip a cell differ. Column 1 is skipped here, so its before event is not
    // raised. Column 0 reaches that event and is skipped there, which suppresses its after event.
    // The grid's own after event still comes.
    grid.SetOnPrintPanel([&](ReportGrid&, int col, int, const ReportRect&, PrintStatus& s) {
        if (col == 1) {
            s = PrintStatus::Skip;
        }
    });
    grid.SetBeforePrintPanel([&](ReportPanel&, const ReportRect&, PrintStatus& s) {
        s = PrintStatus::Skip;
        events.push_back("before");
    });
    grid.PrintPanel(canvas, grid.BoundsRect(), 1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"grid before", "before", "grid after"}));
    EXPECT_TRUE(canvas.Ops().empty());

    events.clear();
    grid.SetBeforePrint(
        [&](ReportPanel&, const ReportRect&, PrintStatus& s) { s = PrintStatus::Skip; });
    grid.PrintPanel(canvas, grid.BoundsRect(), 1.0);
    EXPECT_TRUE(events.empty()) << "a skipped grid raises nothing more";
}

TEST_F(ReportGridTest, PlacementRules) {
    auto& layout = form.Create<ReportLayoutPanel>("Layout");
    layout.SetParent(&page);
    auto& inner = form.Create<ReportGrid>("Inner");
    inner.SetParent(&layout);
    EXPECT_EQ(inner.Parent(), &layout);
    try {
        inner.SetParent(&grid.CellPanel());
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "TLightRep上かTLRLayoutPanelにのみ配置できます。");
    }
    auto& sub = form.Create<ReportSubPanel>("Sub");
    // The explicit vector type converts the three different pointer types to their common base,
    // which a bare braced list could not do.
    for (ReportContainer* parent : std::vector<ReportContainer*>{&page, &layout, &grid}) {
        try {
            sub.SetParent(parent);
            FAIL();
        } catch (const ReportError& e) {
            EXPECT_STREQ(e.what(), "TLightRep上には配置できません。");
        }
    }
    sub.SetParent(&form);
    EXPECT_EQ(sub.Parent(), &form);
}

// A sub panel keeps its own corner (7, 8) and takes its width and height from a cell of the grid
// it is assigned to: 200 / 4 = 50 wide gives right edge 57.
TEST_F(ReportGridTest, SubPanelsKeepTheCellSize) {
    auto& sub = form.Create<ReportSubPanel>("Sub");
    EXPECT_FALSE(sub.Visible());
    EXPECT_EQ(sub.Align(), ElementAlign::None);
    sub.SetBounds(7, 8, 10, 10);
    grid.SetColCount(4);
    sub.SetGridPanel(&grid);
    EXPECT_EQ(sub.BoundsRect(), (ReportRect{7, 8, 57, 108}));
    grid.SetRowCount(2);
    EXPECT_EQ(sub.BoundsRect(), (ReportRect{7, 8, 57, 58}));
    grid.SetBounds(0, 0, 400, 100);  // the hidden page does not lay out; the next count does
    grid.SetColCount(2);
    EXPECT_EQ(sub.BoundsRect(), (ReportRect{7, 8, 207, 58}));

    auto& other = form.Create<ReportGrid>("Other");
    other.SetParent(&page);
    other.SetBounds(0, 0, 30, 20);
    // Needed because setting bounds under a hidden page does not lay the grid out; the 30 by 20
    // cell must exist before the sub panel copies it.
    other.Realign();
    sub.SetGridPanel(&other);
    // Changes the former grid on purpose. If the sub panel were still registered there, it would
    // take that cell size again.
    grid.SetColCount(4);
    EXPECT_EQ(sub.BoundsRect(), (ReportRect{7, 8, 37, 28})) << "unregistered from the old grid";

    delete &other;
    EXPECT_EQ(sub.GridPanel(), nullptr);
    // The sub panel is deleted while registered, so the grid has to drop its pointer before the
    // next layout walks the sub panels.
    sub.SetGridPanel(&grid);
    delete &sub;
    grid.SetColCount(2);  // lays out with no dangling sub panel
}

}  // namespace
}  // namespace orbisk::report
