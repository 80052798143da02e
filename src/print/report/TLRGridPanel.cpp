/*
 * Prints one set of items repeatedly, once per cell of a grid. The items sit on the cell panel,
 * which AlignControls keeps at the size of the first cell; PrintPanel walks the cells and
 * PrintCell shifts the items to each. Sub-panels registered with the grid are given the cell
 * panel's size, so a change of columns, rows or bounds has to reach SizeSubPanels.
 */
#include "TLRGridPanel.h"

#include <algorithm>

#include "ELRError.h"
#include "TCustomLRItem.h"
#include "TLRLayoutPanel.h"
#include "TLRLayoutView.h"
#include "TLRSubPanel.h"

namespace orbisk::report {

// Create makes the grid the owner of the cell panel, so it is deleted with the grid.
TLRGridPanel::TLRGridPanel(TLRComponent* owner)
    : TCustomLRPanel(owner), cellPanel_(&Create<TLRChildPanel>("")) {
    cellPanel_->SetAlign(TAlign::alClient);
    cellPanel_->SetParent(this);
    Realign();
}

TLRGridPanel::~TLRGridPanel() {
    // Sub-panels can outlive the grid, so their pointers back to it are cleared.
    for (TLRSubPanel* sub : subPanels_) {
        sub->gridPanel_ = nullptr;
    }
}

void TLRGridPanel::SetParent(TLRWinControl* parent) {
    TLRLayoutPanel::CheckPanelParent(parent);
    TCustomLRPanel::SetParent(parent);
}

void TLRGridPanel::SetColCount(int count) {
    if (count == colCount_) {
        return;
    }
    // Zero is caught before the division. A width of 185 allows 18 columns (185 / 18 = 10) and
    // refuses 19 (9).
    if (count <= 0 || Width() / count < kMinCellSize) {
        throw ELRError("列数が有効範囲を超えています");
    }
    colCount_ = count;
    Realign();
}

void TLRGridPanel::SetRowCount(int count) {
    if (count == rowCount_) {
        return;
    }
    if (count <= 0 || Height() / count < kMinCellSize) {
        throw ELRError("行数が有効範囲を超えています");
    }
    rowCount_ = count;
    Realign();
}

// The cell panel fills the first cell, not the whole grid.
void TLRGridPanel::AlignControls(TLRRect rect) {
    if (colCount_ > 1) {
        rect.right = rect.left + rect.Width() / colCount_;
    }
    if (rowCount_ > 1) {
        rect.bottom = rect.top + rect.Height() / rowCount_;
    }
    TCustomLRPanel::AlignControls(rect);
    SizeSubPanels();
}

void TLRGridPanel::Resize() {
    SizeSubPanels();
}

void TLRGridPanel::SizeSubPanels() {
    for (TLRSubPanel* sub : subPanels_) {
        sub->SetBounds(sub->Left(), sub->Top(), cellPanel_->Width(), cellPanel_->Height());
    }
}

void TLRGridPanel::RegisterSubPanel(TLRSubPanel* sub) {
    subPanels_.push_back(sub);
    sub->SetBounds(sub->Left(), sub->Top(), cellPanel_->Width(), cellPanel_->Height());
}

void TLRGridPanel::UnregisterSubPanel(TLRSubPanel* sub) {
    subPanels_.erase(std::remove(subPanels_.begin(), subPanels_.end(), sub), subPanels_.end());
}

void TLRGridPanel::PrintPanel(TLRCanvas& canvas, const TLRRect& rect, double scale) {
    if (RaiseBeforePrint(rect) == TPrintStatus::pstSkip) {
        return;
    }
    // The order matters to handlers that supply data cell by cell: pdVert goes down a column
    // before moving right, otherwise a row is filled across first.
    if (printDirection_ == TPrintDirection::pdVert) {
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

void TLRGridPanel::PrintCell(TLRCanvas& canvas, const TLRRect& rect, double scale, int col,
                             int row) {
    // Multiplying before dividing keeps the rounding from adding up: 3 columns in a width of 185
    // start at 0, 61 and 123, where steps of 61 would put the last at 122.
    const int dx = static_cast<int>(static_cast<double>(col) * Width() / colCount_);
    const int dy = static_cast<int>(static_cast<double>(row) * Height() / rowCount_);
    const TLRRect cr = TLRRect{rect.left, rect.top, rect.left + cellPanel_->Width(),
                               rect.top + cellPanel_->Height()}
                           .Offset(dx, dy);
    TPrintStatus status = TPrintStatus::pstPrint;
    if (onPrintPanel_) {
        onPrintPanel_(*this, col, row, cr, status);
    }
    if (status == TPrintStatus::pstSkip) {
        return;
    }
    // This handler starts from the status the grid's own handler left, and its result goes on to
    // the items.
    if (const TBeforePrintEvent& before = cellPanel_->BeforePrint()) {
        before(*cellPanel_, cr, status);
    }
    if (status == TPrintStatus::pstSkip) {
        return;
    }
    for (TLRControl* child : cellPanel_->Children()) {
        if (auto* item = dynamic_cast<TCustomLRItem*>(child)) {
            // Item bounds are relative to the cell panel, so the cell's corner brings them into
            // the sheet's frame.
            item->PrintItem(canvas, item->BoundsRect().Offset(cr.left, cr.top), scale, status);
        }
    }
    if (const TNotifyEvent& after = cellPanel_->AfterPrint()) {
        after(*cellPanel_);
    }
}

void TLRGridPanel::Paint(TLRCanvas& canvas) const {
    TLRLayoutView::PaintGrid(*this, canvas);
}

}  // namespace orbisk::report
