/*
 * Gives new items their starting size and restricts them to report panels.
 */
#include "print/report/ReportItem.h"

#include "print/report/ReportError.h"
#include "print/report/ReportGrid.h"

namespace orbisk::report {

ReportItem::ReportItem(ReportObject* owner) : ReportElement(owner) {
    SetBounds(0, 0, 65, 17);
}

void ReportItem::SetParent(ReportContainer* parent) {
    // A grid is itself a ReportPanel and would pass the test below, so the redirect comes first;
    // Parent() then returns the cell panel.
    if (auto* grid = dynamic_cast<ReportGrid*>(parent)) {
        parent = &grid->CellPanel();
    }
    if (parent != nullptr && dynamic_cast<ReportPanel*>(parent) == nullptr) {
        throw ReportError("パネル上にのみ配置できます。");
    }
    ReportElement::SetParent(parent);
}

void ReportItem::PrintItem(ReportCanvas&, const ReportRect&, double, PrintStatus) {}

}  // namespace orbisk::report
