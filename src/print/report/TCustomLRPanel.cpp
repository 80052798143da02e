/*
 * Gives report panels their starting size, alignment and colour, translates between the two
 * alignment enums and wraps the print handlers. The Raise methods are there for PrintPanel
 * overrides: the first yields the status to act on, the second follows once the contents are
 * printed.
 */
#include "TCustomLRPanel.h"

#include "TLRLayoutView.h"

namespace orbisk::report {

TCustomLRPanel::TCustomLRPanel(TLRComponent* owner) : TLRWinControl(owner) {
    SetBounds(0, 0, 185, 100);
    SetAlign(TAlign::alTop);
    SetColor(clWindow);
}

TLRAlign TCustomLRPanel::LRAlign() const {
    switch (Align()) {
        case TAlign::alTop:
            return TLRAlign::laTop;
        case TAlign::alLeft:
            return TLRAlign::laLeft;
        case TAlign::alRight:
            return TLRAlign::laRight;
        case TAlign::alBottom:
            return TLRAlign::laBottom;
        case TAlign::alClient:
        case TAlign::alNone:
            break;
    }
    return TLRAlign::laClient;
}

void TCustomLRPanel::SetLRAlign(TLRAlign align) {
    // Indexed by the numeric value of a TLRAlign, so the entries must keep the order of that enum.
    static constexpr TAlign kAligns[] = {TAlign::alTop, TAlign::alLeft, TAlign::alRight,
                                         TAlign::alBottom, TAlign::alClient};
    if (align != LRAlign()) {
        SetAlign(kAligns[static_cast<int>(align)]);
    }
}

void TCustomLRPanel::PrintPanel(TLRCanvas&, const TLRRect&, double) {}

TPrintStatus TCustomLRPanel::RaiseBeforePrint(const TLRRect& rect) {
    // The handler gets status by reference, so one that leaves it alone means pstPrint.
    TPrintStatus status = TPrintStatus::pstPrint;
    if (beforePrint_) {
        beforePrint_(*this, rect, status);
    }
    return status;
}

void TCustomLRPanel::RaiseAfterPrint() {
    if (afterPrint_) {
        afterPrint_(*this);
    }
}

void TCustomLRPanel::Paint(TLRCanvas& canvas) const {
    TLRLayoutView::PaintPanel(*this, canvas);
}

}  // namespace orbisk::report
