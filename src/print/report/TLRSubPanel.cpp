/*
 * Links the panel with a grid panel that keeps it registered, leaving the old grid before joining
 * the new one, and restricts where the panel can be placed.
 */
#include "TLRSubPanel.h"

#include "ELRError.h"
#include "TLRGridPanel.h"
#include "TLightRep.h"

namespace orbisk::report {

TLRSubPanel::TLRSubPanel(TLRComponent* owner) : TLRChildPanel(owner) {
    SetAlign(TAlign::alNone);
    SetVisible(false);
}

TLRSubPanel::~TLRSubPanel() {
    // Unregisters, so the grid is not left with a pointer to a destroyed panel.
    SetGridPanel(nullptr);
}

void TLRSubPanel::SetParent(TLRWinControl* parent) {
    // Checked before the base class acts, so a refused parent leaves the present one in place.
    // Null passes both casts and is allowed.
    if (dynamic_cast<TLightRep*>(parent) != nullptr ||
        dynamic_cast<TCustomLRPanel*>(parent) != nullptr) {
        throw ELRError("TLightRep上には配置できません。");
    }
    TLRChildPanel::SetParent(parent);
}

void TLRSubPanel::SetGridPanel(TLRGridPanel* grid) {
    if (grid == gridPanel_) {
        return;
    }
    if (gridPanel_ != nullptr) {
        gridPanel_->UnregisterSubPanel(this);
    }
    gridPanel_ = grid;
    if (grid != nullptr) {
        grid->RegisterSubPanel(this);
    }
}

}  // namespace orbisk::report
