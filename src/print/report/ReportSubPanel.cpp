/*
 * Ties a hidden, unaligned panel to at most one grid, keeping the panel's pointer and the grid's
 * registration in step.
 */
#include "print/report/ReportSubPanel.h"

#include "print/report/ReportError.h"
#include "print/report/ReportGrid.h"
#include "print/report/ReportPage.h"

namespace orbisk::report {

ReportSubPanel::ReportSubPanel(ReportObject* owner) : ReportChildPanel(owner) {
    SetAlign(ElementAlign::None);
    SetVisible(false);
}

ReportSubPanel::~ReportSubPanel() {
    // Unregisters from the grid, which would otherwise be left with a pointer to a destroyed
    // panel.
    SetGridPanel(nullptr);
}

void ReportSubPanel::SetParent(ReportContainer* parent) {
    if (dynamic_cast<ReportPage*>(parent) != nullptr ||
        dynamic_cast<ReportPanel*>(parent) != nullptr) {
        throw ReportError("TLightRep上には配置できません。");
    }
    ReportChildPanel::SetParent(parent);
}

void ReportSubPanel::SetGridPanel(ReportGrid* grid) {
    if (grid == gridPanel_) {
        return;
    }
    // The old grid is left before the new one is joined, so the panel is not registered with both.
    if (gridPanel_ != nullptr) {
        gridPanel_->UnregisterSubPanel(this);
    }
    gridPanel_ = grid;
    if (grid != nullptr) {
        grid->RegisterSubPanel(this);
    }
}

}  // namespace orbisk::report
