#include "ReportPanel.h"

#include "ReportLayoutView.h"

namespace orbisk::report {

ReportPanel::ReportPanel(ReportObject* owner) : ReportContainer(owner) {
    SetBounds(0, 0, 185, 100);
    SetAlign(ElementAlign::alTop);
    SetColor(clWindow);
}

PanelAlign ReportPanel::Placement() const {
    switch (Align()) {
        case ElementAlign::alTop:
            return PanelAlign::laTop;
        case ElementAlign::alLeft:
            return PanelAlign::laLeft;
        case ElementAlign::alRight:
            return PanelAlign::laRight;
        case ElementAlign::alBottom:
            return PanelAlign::laBottom;
        case ElementAlign::alClient:
        case ElementAlign::alNone:
            break;
    }
    return PanelAlign::laClient;
}

void ReportPanel::SetPlacement(PanelAlign align) {
    static constexpr ElementAlign kAligns[] = {ElementAlign::alTop, ElementAlign::alLeft,
                                               ElementAlign::alRight, ElementAlign::alBottom,
                                               ElementAlign::alClient};
    if (align != Placement()) {
        SetAlign(kAligns[static_cast<int>(align)]);
    }
}

void ReportPanel::PrintPanel(ReportCanvas&, const ReportRect&, double) {}

PrintStatus ReportPanel::RaiseBeforePrint(const ReportRect& rect) {
    PrintStatus status = PrintStatus::pstPrint;
    if (beforePrint_) {
        beforePrint_(*this, rect, status);
    }
    return status;
}

void ReportPanel::RaiseAfterPrint() {
    if (afterPrint_) {
        afterPrint_(*this);
    }
}

void ReportPanel::Paint(ReportCanvas& canvas) const {
    ReportLayoutView::PaintPanel(*this, canvas);
}

}  // namespace orbisk::report
