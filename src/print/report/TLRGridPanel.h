#pragma once

#include <functional>
#include <vector>

#include "TCustomLRPanel.h"
#include "TLRChildPanel.h"

namespace orbisk::report {

class TLRGridPanel;
class TLRSubPanel;

using TPrintPanelEvent = std::function<void(TLRGridPanel& sender, int col, int row,
                                            const TLRRect& rect, TPrintStatus& status)>;

// A panel divided into ColCount × RowCount cells that prints the items of its cell panel once
// per cell.
class TLRGridPanel : public TCustomLRPanel {
public:
    explicit TLRGridPanel(TLRComponent* owner);
    ~TLRGridPanel() override;

    // Only a page or a layout panel can hold it.
    void SetParent(TLRWinControl* parent) override;

    // The panel holding the items of every cell, sized to the first cell.
    TLRChildPanel& CellPanel() { return *cellPanel_; }
    const TLRChildPanel& CellPanel() const { return *cellPanel_; }
    // The parts a stored template keeps for the grid: its cell panel's children.
    std::vector<TLRControl*> StoredChildren() const { return cellPanel_->Children(); }

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    // A count of 0 or less, or one that leaves a cell narrower (lower) than 10 layout pixels,
    // throws ELRError.
    void SetColCount(int count);
    void SetRowCount(int count);
    TPrintDirection PrintDirection() const { return printDirection_; }
    void SetPrintDirection(TPrintDirection direction) { printDirection_ = direction; }

    void SetOnPrintPanel(TPrintPanelEvent handler) { onPrintPanel_ = std::move(handler); }
    // The cell panel's BeforePrint and AfterPrint, raised for every cell.
    const TBeforePrintEvent& BeforePrintPanel() const { return cellPanel_->BeforePrint(); }
    void SetBeforePrintPanel(TBeforePrintEvent h) { cellPanel_->SetBeforePrint(std::move(h)); }
    const TNotifyEvent& AfterPrintPanel() const { return cellPanel_->AfterPrint(); }
    void SetAfterPrintPanel(TNotifyEvent h) { cellPanel_->SetAfterPrint(std::move(h)); }

    void PrintPanel(TLRCanvas& canvas, const TLRRect& rect, double scale) override;
    void Paint(TLRCanvas& canvas) const override;

private:
    friend class TLRSubPanel;
    void RegisterSubPanel(TLRSubPanel* sub);
    void UnregisterSubPanel(TLRSubPanel* sub);
    void SizeSubPanels();
    void PrintCell(TLRCanvas& canvas, const TLRRect& rect, double scale, int col, int row);

    void AlignControls(TLRRect rect) override;
    void Resize() override;

    static constexpr int kMinCellSize = 10;

    TLRChildPanel* cellPanel_;
    std::vector<TLRSubPanel*> subPanels_;
    int colCount_ = 1;
    int rowCount_ = 1;
    TPrintDirection printDirection_ = TPrintDirection::pdHorz;
    TPrintPanelEvent onPrintPanel_;
};

}  // namespace orbisk::report
