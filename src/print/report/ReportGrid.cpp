/*
 * Divides a panel into cells and prints the items of a single cell panel once for each of them.
 * AlignControls keeps that cell panel at the size of the first cell, and the registered sub-panels
 * are then given the same size. PrintPanel walks the cells in the chosen direction, and PrintCell
 * shifts the items' rectangles to the cell's place. Handlers can skip the whole grid or a single
 * cell.
 */
#include "print/report/ReportGrid.h"

#include <algorithm>

#include "print/report/ReportError.h"
#include "print/report/ReportItem.h"
#include "print/report/ReportLayoutPanel.h"
#include "print/report/ReportLayoutView.h"
#include "print/report/ReportSubPanel.h"

namespace orbisk::report {

ReportGrid::ReportGrid(ReportObject* owner)
    : ReportPanel(owner), cellPanel_(&Create<ReportChildPanel>("")) {
    cellPanel_->SetAlign(ElementAlign::Client);
    cellPanel_->SetParent(this);
    // RequestAlign lays out only a displayed parent, so the first layout is called for explicitly.
    Realign();
}

ReportGrid::~ReportGrid() {
    // The grid only points to its sub-panels; without this, one that lives longer would keep the
    // address of a destroyed grid.
    for (ReportSubPanel* sub : subPanels_) {
        sub->gridPanel_ = nullptr;
    }
}

void ReportGrid::SetParent(ReportContainer* parent) {
    ReportLayoutPanel::CheckPanelParent(parent);
    ReportPanel::SetParent(parent);
}

void ReportGrid::SetColCount(int count) {
    if (count == colCount_) {
        return;
    }
    // Testing count first avoids a division by zero, and the counts stay at 1 or more, which the
    // divisions in AlignControls and PrintCell rely on. A width of 95 in 10 columns gives 9 and is
    // refused.
    if (count <= 0 || Width() / count < kMinCellSize) {
        throw ReportError("列数が有効範囲を超えています");
    }
    colCount_ = count;
    Realign();
}

void ReportGrid::SetRowCount(int count) {
    if (count == rowCount_) {
        return;
    }
    if (count <= 0 || Height() / count < kMinCellSize) {
        throw ReportError("行数が有効範囲を超えています");
    }
    rowCount_ = count;
    Realign();
}

// The cell panel fills the first cell, not the whole grid.
void ReportGrid::AlignControls(ReportRect rect) {
    if (colCount_ > 1) {
        rect.right = rect.left + rect.Width() / colCount_;
    }
    if (rowCount_ > 1) {
        rect.bottom = rect.top + rect.Height() / rowCount_;
    }
    ReportPanel::AlignControls(rect);
    // Must follow the layout, as the sub-panels copy the cell panel's new size.
    SizeSubPanels();
}

void ReportGrid::Resize() {
    SizeSubPanels();
}

void ReportGrid::SizeSubPanels() {
    for (ReportSubPanel* sub : subPanels_) {
        sub->SetBounds(sub->Left(), sub->Top(), cellPanel_->Width(), cellPanel_->Height());
    }
}

void ReportGrid::RegisterSubPanel(ReportSubPanel* sub) {
    subPanels_.push_back(sub);
    sub->SetBounds(sub->Left(), sub->Top(), cellPanel_->Width(), cellPanel_->Height());
}

void ReportGrid::UnregisterSubPanel(ReportSubPanel* sub) {
    subPanels_.erase(std::remove(subPanels_.begin(), subPanels_.end(), sub), subPanels_.end());
}

void ReportGrid::PrintPanel(ReportCanvas& canvas, const ReportRect& rect, double scale) {
    if (RaiseBeforePrint(rect) == PrintStatus::Skip) {
        return;
    }
    if (printDirection_ == GridDirection::Down) {
        for (int col = 0; col < colCount_; ++col) {
            for (int row = 0; row < rowCount_; ++row) {
                PrintCell(canvas, rect, scale, col, row);
            }
        }
    } else {
        for (int row = 0; row < rowCount_; ++row) {
            for (int col = 0; col < colCount_; ++col) {
                PrintCell(canvas, rect, scale, col, row);
            }
        }
    }
    RaiseAfterPrint();
}

void ReportGrid::PrintCell(ReportCanvas& canvas, const ReportRect& rect, double scale, int col,
                           int row) {
    // Multiplying before dividing spreads the remainder over the columns: a width of 101 in 3
    // columns gives offsets 0, 33 and 67, where whole cell widths of 33 would end at 66.
    const int dx = static_cast<int>(static_cast<double>(col) * Width() / colCount_);
    const int dy = static_cast<int>(static_cast<double>(row) * Height() / rowCount_);
    const ReportRect cr = ReportRect{rect.left, rect.top, rect.left + cellPanel_->Width(),
                                     rect.top + cellPanel_->Height()}
                              .Offset(dx, dy);
    // Starts from Print for each cell, so skipping one does not carry over to the next. Both
    // handlers share the variable, and a Skip from the first keeps the second from being called.
    PrintStatus status = PrintStatus::Print;
    if (onPrintPanel_) {
        onPrintPanel_(*this, col, row, cr, status);
    }
    if (status == PrintStatus::Skip) {
        return;
    }
    if (const BeforePrintHandler& before = cellPanel_->BeforePrint()) {
        before(*cellPanel_, cr, status);
    }
    if (status == PrintStatus::Skip) {
        return;
    }
    for (ReportElement* child : cellPanel_->Children()) {
        // Only items are printed here; a panel among the children is passed over.
        if (auto* item = dynamic_cast<ReportItem*>(child)) {
            item->PrintItem(canvas, item->BoundsRect().Offset(cr.left, cr.top), scale, status);
        }
    }
    if (const NotifyHandler& after = cellPanel_->AfterPrint()) {
        after(*cellPanel_);
    }
}

void ReportGrid::Paint(ReportCanvas& canvas) const {
    ReportLayoutView::PaintGrid(*this, canvas);
}

}  // namespace orbisk::report
