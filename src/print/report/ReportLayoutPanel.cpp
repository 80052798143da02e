/*
 * Prints a panel's items directly and hands each nested panel its own rectangle to print in, and
 * holds the placement rule that grids share.
 */
#include "print/report/ReportLayoutPanel.h"

#include "print/report/ReportError.h"
#include "print/report/ReportItem.h"
#include "print/report/ReportPage.h"

namespace orbisk::report {

void ReportLayoutPanel::CheckPanelParent(const ReportContainer* parent) {
    // Null passes, so a panel can still be taken off its parent.
    if (parent != nullptr && dynamic_cast<const ReportPage*>(parent) == nullptr &&
        dynamic_cast<const ReportLayoutPanel*>(parent) == nullptr) {
        throw ReportError("TLightRep上かTLRLayoutPanelにのみ配置できます。");
    }
}

void ReportLayoutPanel::SetParent(ReportContainer* parent) {
    CheckPanelParent(parent);
    ReportPanel::SetParent(parent);
}

void ReportLayoutPanel::PrintPanel(ReportCanvas& canvas, const ReportRect& rect, double scale) {
    const PrintStatus status = RaiseBeforePrint(rect);
    if (status == PrintStatus::Skip) {
        return;
    }
    for (ReportElement* child : Children()) {
        // Moves the child from the panel's frame to the sheet's: one at (5, 5) in a panel at (20,
        // 30) lands at (25, 35).
        const ReportRect cr = child->BoundsRect().Offset(rect.left, rect.top);
        if (auto* item = dynamic_cast<ReportItem*>(child)) {
            // The status goes to items only; a nested panel gets none. Children lists items first,
            // so nested panels print after them.
            item->PrintItem(canvas, cr, scale, status);
        } else if (auto* panel = dynamic_cast<ReportPanel*>(child)) {
            panel->PrintPanel(canvas, cr, scale);
        }
    }
    RaiseAfterPrint();
}

}  // namespace orbisk::report
