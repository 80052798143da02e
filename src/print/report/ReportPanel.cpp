/*
 * Gives report panels their shared behaviour: a default size and top alignment, a translation
 * between the two alignment enums, and the calls to the print handlers. The base panel prints
 * nothing itself; a derived panel overrides PrintPanel and can use the Raise methods around its
 * output.
 */
#include "print/report/ReportPanel.h"

#include "print/report/ReportLayoutView.h"

namespace orbisk::report {

ReportPanel::ReportPanel(ReportObject* owner) : ReportContainer(owner) {
    SetBounds(0, 0, 185, 100);
    SetAlign(ElementAlign::Top);
    SetColor(kWindow);
}

PanelAlign ReportPanel::Placement() const {
    switch (Align()) {
        case ElementAlign::Top:
            return PanelAlign::Top;
        case ElementAlign::Left:
            return PanelAlign::Left;
        case ElementAlign::Right:
            return PanelAlign::Right;
        case ElementAlign::Bottom:
            return PanelAlign::Bottom;
        case ElementAlign::Client:
        case ElementAlign::None:
            break;
    }
    return PanelAlign::Client;
}

void ReportPanel::SetPlacement(PanelAlign align) {
    // Indexed by PanelAlign, so the entries must follow that enum's order. The two enums number
    // their values differently: Left is 1 in PanelAlign but 3 in ElementAlign, so a plain cast
    // would pick the wrong side.
    static constexpr ElementAlign kAligns[] = {ElementAlign::Top, ElementAlign::Left,
                                               ElementAlign::Right, ElementAlign::Bottom,
                                               ElementAlign::Client};
    if (align != Placement()) {
        SetAlign(kAligns[static_cast<int>(align)]);
    }
}

void ReportPanel::PrintPanel(ReportCanvas&, const ReportRect&, double) {}

PrintStatus ReportPanel::RaiseBeforePrint(const ReportRect& rect) {
    // Preset, so a handler that leaves status alone lets the panel print.
    PrintStatus status = PrintStatus::Print;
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
