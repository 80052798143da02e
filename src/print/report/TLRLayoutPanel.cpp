/*
 * Prints a panel by walking its children, and holds the rule for where layout and grid panels may
 * sit. Nested panels are printed through their own PrintPanel, so the walk goes down as deep as
 * the nesting.
 */
#include "TLRLayoutPanel.h"

#include "ELRError.h"
#include "TCustomLRItem.h"
#include "TLightRep.h"

namespace orbisk::report {

void TLRLayoutPanel::CheckPanelParent(const TLRWinControl* parent) {
    if (parent != nullptr && dynamic_cast<const TLightRep*>(parent) == nullptr &&
        dynamic_cast<const TLRLayoutPanel*>(parent) == nullptr) {
        throw ELRError("TLightRep上かTLRLayoutPanelにのみ配置できます。");
    }
}

void TLRLayoutPanel::SetParent(TLRWinControl* parent) {
    CheckPanelParent(parent);
    TCustomLRPanel::SetParent(parent);
}

void TLRLayoutPanel::PrintPanel(TLRCanvas& canvas, const TLRRect& rect, double scale) {
    const TPrintStatus status = RaiseBeforePrint(rect);
    if (status == TPrintStatus::pstSkip) {
        return;
    }
    for (TLRControl* child : Children()) {
        // A child at (5, 7) on a panel printed at (20, 30) gets (25, 37).
        const TLRRect cr = child->BoundsRect().Offset(rect.left, rect.top);
        if (auto* item = dynamic_cast<TCustomLRItem*>(child)) {
            // Items get this panel's status; a nested panel is called without it.
            item->PrintItem(canvas, cr, scale, status);
        } else if (auto* panel = dynamic_cast<TCustomLRPanel*>(child)) {
            panel->PrintPanel(canvas, cr, scale);
        }
    }
    RaiseAfterPrint();
}

}  // namespace orbisk::report
