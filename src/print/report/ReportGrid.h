#pragma once

#include <functional>
#include <vector>

#include "print/report/ReportChildPanel.h"
#include "print/report/ReportPanel.h"

namespace orbisk::report {

class ReportGrid;
class ReportSubPanel;

using PrintCellHandler = std::function<void(ReportGrid& sender, int col, int row,
                                            const ReportRect& rect, PrintStatus& status)>;

// A panel divided into ColCount × RowCount cells that prints the items of its cell panel once
// per cell.
class ReportGrid : public ReportPanel {
public:
    explicit ReportGrid(ReportObject* owner);
    ~ReportGrid() override;

    // Only a page or a layout panel can hold it.
    void SetParent(ReportContainer* parent) override;

    // The panel holding the items of every cell, sized to the first cell.
    ReportChildPanel& CellPanel() { return *cellPanel_; }
    const ReportChildPanel& CellPanel() const { return *cellPanel_; }
    // The parts a stored template keeps for the grid: its cell panel's children.
    std::vector<ReportElement*> StoredChildren() const { return cellPanel_->Children(); }

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    // A count of 0 or less, or one that leaves a cell narrower (lower) than 10 layout pixels,
    // throws ReportError.
    void SetColCount(int count);
    void SetRowCount(int count);
    GridDirection PrintDirection() const { return printDirection_; }
    void SetPrintDirection(GridDirection direction) { printDirection_ = direction; }

    void SetOnPrintPanel(PrintCellHandler handler) { onPrintPanel_ = std::move(handler); }
    // The cell panel's BeforePrint and AfterPrint, raised for every cell.
    const BeforePrintHandler& BeforePrintPanel() const { return cellPanel_->BeforePrint(); }
    void SetBeforePrintPanel(BeforePrintHandler h) { cellPanel_->SetBeforePrint(std::move(h)); }
    const NotifyHandler& AfterPrintPanel() const { return cellPanel_->AfterPrint(); }
    void SetAfterPrintPanel(NotifyHandler h) { cellPanel_->SetAfterPrint(std::move(h)); }

    void PrintPanel(ReportCanvas& canvas, const ReportRect& rect, double scale) override;
    void Paint(ReportCanvas& canvas) const override;

private:
    friend class ReportSubPanel;
    void RegisterSubPanel(ReportSubPanel* sub);
    void UnregisterSubPanel(ReportSubPanel* sub);
    void SizeSubPanels();
    void PrintCell(ReportCanvas& canvas, const ReportRect& rect, double scale, int col, int row);

    void AlignControls(ReportRect rect) override;
    void Resize() override;

    static constexpr int kMinCellSize = 10;

    ReportChildPanel* cellPanel_;
    std::vector<ReportSubPanel*> subPanels_;
    int colCount_ = 1;
    int rowCount_ = 1;
    GridDirection printDirection_ = GridDirection::Across;
    PrintCellHandler onPrintPanel_;
};

}  // namespace orbisk::report
