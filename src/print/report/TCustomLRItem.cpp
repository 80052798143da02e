/*
 * Gives report items a starting size and a placement check, and a PrintItem that draws nothing
 * unless a derived item overrides it.
 */
#include "TCustomLRItem.h"

#include "ELRError.h"
#include "TLRGridPanel.h"

namespace orbisk::report {

TCustomLRItem::TCustomLRItem(TLRComponent* owner) : TLRControl(owner) {
    SetBounds(0, 0, 65, 17);
}

void TCustomLRItem::SetParent(TLRWinControl* parent) {
    if (auto* grid = dynamic_cast<TLRGridPanel*>(parent)) {
        parent = &grid->CellPanel();
    }
    // Null passes, which takes the item off its panel.
    if (parent != nullptr && dynamic_cast<TCustomLRPanel*>(parent) == nullptr) {
        throw ELRError("パネル上にのみ配置できます。");
    }
    TLRControl::SetParent(parent);
}

void TCustomLRItem::PrintItem(TLRCanvas&, const TLRRect&, double, TPrintStatus) {}

}  // namespace orbisk::report
