/*
 * Ties a page's size to its paper and runs its print job. Paper and orientation give pageWidth_
 * and pageHeight_, which UpdatePageSize applies and Resize defends. A job goes through BeginDoc,
 * PrintPage for each page with NewPage between them, then EndDoc or AbortDoc, with printing_
 * marking it as open. PrintPage works out scale_, in printer dots per layout pixel, which
 * PrintPanels then uses to place and print the panels.
 */
#include "TLightRep.h"

#include "ELRError.h"
#include "TCustomLRPanel.h"
#include "TLRForm.h"
#include "TLRLayoutView.h"
#include "TLRPrinter.h"

namespace orbisk::report {

TLightRep::TLightRep(TLRComponent* owner) : TLRWinControl(owner) {
    SetColor(clWhite);
    UpdatePageSize();
}

void TLightRep::SetParent(TLRWinControl* parent) {
    if (parent != nullptr && dynamic_cast<TLRForm*>(parent) == nullptr) {
        throw ELRError("フォーム上にのみ配置できます。");
    }
    TLRWinControl::SetParent(parent);
}

// A template read outside design view is for printing only and never shown.
void TLightRep::Loaded() {
    TLRWinControl::Loaded();
    if (!Designing()) {
        SetVisible(false);
    }
}

void TLightRep::SetMargin(int& margin, int value) {
    // Values out of range are ignored without an error. On a page 794 wide, 1 to 396 are accepted.
    if (value == margin || value <= 0 || value >= Width() / 2) {
        return;
    }
    margin = value;
    Realign();
}

void TLightRep::SetOrientation(TPrinterOrientation orientation) {
    if (orientation == orientation_) {
        return;
    }
    orientation_ = orientation;
    // While a template is loading, the value is just stored and the size is left alone.
    if (!Loading()) {
        UpdatePageSize();
    }
}

void TLightRep::SetPaperSize(TPaperSize paperSize) {
    if (paperSize == paperSize_) {
        return;
    }
    paperSize_ = paperSize;
    UpdatePageSize();
}

// Portrait sizes in layout pixels, 3.78 to the millimetre: A4's 210 by 297 mm gives 794 by 1123.
// UpdatePageSize swaps them for landscape.
TLRPoint TLightRep::PaperLayoutSize(TPaperSize paperSize) {
    switch (paperSize) {
        case TPaperSize::psA4:
            return {794, 1123};
        case TPaperSize::psB4:
            return {945, 1338};
        case TPaperSize::psB5:
            return {688, 971};
        case TPaperSize::psA3:
            return {1123, 1587};
        case TPaperSize::psA5:
            return {559, 794};
        case TPaperSize::psNone:
            break;
    }
    return {0, 0};
}

// Numbers for the device mode's paperSize field. SetupPrinter returns before asking for a page
// without paper, so the 0 does not reach the printer from there.
int TLightRep::PaperCode(TPaperSize paperSize) {
    switch (paperSize) {
        case TPaperSize::psA4:
            return 9;
        case TPaperSize::psB4:
            return 12;
        case TPaperSize::psB5:
            return 13;
        case TPaperSize::psA3:
            return 8;
        case TPaperSize::psA5:
            return 11;
        case TPaperSize::psNone:
            break;
    }
    return 0;
}

void TLightRep::UpdatePageSize() {
    // Without a paper the page keeps whatever size it was given.
    if (paperSize_ == TPaperSize::psNone) {
        return;
    }
    TLRPoint size = PaperLayoutSize(paperSize_);
    if (orientation_ == TPrinterOrientation::poLandscape) {
        std::swap(size.x, size.y);
    }
    // Stored before SetBounds because Resize compares against these fields; in the other order it
    // would force the old size back.
    pageWidth_ = size.x;
    pageHeight_ = size.y;
    if (Width() != pageWidth_ || Height() != pageHeight_) {
        SetBounds(Left(), Top(), pageWidth_, pageHeight_);
    }
}

// A page with a paper keeps the paper's size whatever size it is given.
void TLightRep::Resize() {
    // Setting the size again from here ends by itself, as the second time both dimensions match.
    if (paperSize_ != TPaperSize::psNone && !Loading() &&
        (Width() != pageWidth_ || Height() != pageHeight_)) {
        SetBounds(Left(), Top(), pageWidth_, pageHeight_);
    }
}

void TLightRep::AdjustClientRect(TLRRect& rect) const {
    rect.left += marginLeft_ + kBevelWidth;
    rect.top += marginTop_ + kBevelWidth;
    rect.right -= marginRight_ + kBevelWidth;
    rect.bottom -= marginBottom_ + kBevelWidth;
}

TLRPrinter& TLightRep::Printer() const {
    if (printer_ == nullptr) {
        throw ELRError("プリンタが設定されていません。");
    }
    return *printer_;
}

void TLightRep::SetPrinter(TLRPrinter* printer) {
    // Null is ignored and the present printer kept, so a printer can be replaced but not taken
    // away.
    if (printer != nullptr) {
        printer_ = printer;
    }
}

void TLightRep::SetupPrinter() {
    // A page without a paper leaves the printer's settings to the handler, and to the printer as
    // it stands when there is none.
    if (paperSize_ == TPaperSize::psNone) {
        if (onSetPrinter_) {
            onSetPrinter_(*this);
        }
        return;
    }
    TLRPrinter& printer = Printer();
    // Starts from the printer's current mode and changes two fields, so its other settings are
    // kept.
    std::optional<TLRDeviceMode> mode = printer.DeviceMode();
    if (!mode) {
        throw ELRError("用紙設定時にエラーが発生しました。");
    }
    mode->paperSize = static_cast<std::int16_t>(PaperCode(paperSize_));
    mode->orientation = orientation_ == TPrinterOrientation::poPortrait ? 1 : 2;
    printer.SelectDeviceMode(*mode);
}

void TLightRep::BeginDoc() {
    if (printing_) {
        throw ELRError("プリンタは印刷中です");
    }
    TLRPrinter& printer = Printer();
    // The paper has to be chosen before the document starts. This call and the ones after it may
    // throw, so printing_ is set last and a failed start does not count as an open job.
    SetupPrinter();
    canvas_ = &printer.Canvas();
    printer.SetTitle(title_);
    printer.BeginDoc();
    printing_ = true;
}

void TLightRep::PrintPage() {
    if (!printing_) {
        throw ELRError("BeginDocが呼び出されていません");
    }
    TLRPrinter& printer = Printer();
    canvas_ = &printer.Canvas();
    const std::optional<TLRDeviceCaps> caps = printer.DeviceCaps();
    // The scale uses the full paper height where the device reports it, since Height() is the full
    // page too: 7016 dots for a page 1123 high give about 6.25. Otherwise the printer's page
    // height has to do.
    const int hp = caps ? caps->physicalHeight : printer.PageHeight();
    scale_ = static_cast<double>(hp) / Height();
    PrintPanels();
}

// The canvas's origin is the printable area's corner; the page's is the paper's corner.
void TLightRep::PrintPanels() {
    const std::optional<TLRDeviceCaps> caps = Printer().DeviceCaps();
    // The offset comes in printer dots and is divided by scale_ to get layout pixels: 100 dots at
    // 6.25 move the panels 16 pixels left. PrintPanel gets the scale separately.
    const int dx = caps ? static_cast<int>(caps->physicalOffsetX / scale_) : 0;
    const int dy = caps ? static_cast<int>(caps->physicalOffsetY / scale_) : 0;
    for (TLRControl* child : Children()) {
        if (auto* panel = dynamic_cast<TCustomLRPanel*>(child)) {
            panel->PrintPanel(*canvas_, child->BoundsRect().Offset(-dx, -dy), scale_);
        }
    }
}

void TLightRep::NewPage() {
    // Asks the printer, not printing_, and does nothing when no document is open there.
    if (printer_ != nullptr && printer_->Printing()) {
        printer_->NewPage();
    }
}

// The job counts as closed even when the printer fails to finish it, so the next job can start.
void TLightRep::EndDoc() {
    if (!printing_) {
        return;
    }
    printing_ = false;
    Printer().EndDoc();
}

void TLightRep::AbortDoc() {
    if (!printing_) {
        return;
    }
    // Cleared first, as in EndDoc, so an Abort that throws does not block the next BeginDoc.
    printing_ = false;
    Printer().Abort();
}

int TLightRep::PageNumber() const {
    return printing_ ? Printer().PageNumber() : 0;
}

void TLightRep::Paint(TLRCanvas& canvas) const {
    TLRLayoutView::PaintPage(*this, canvas);
}

}  // namespace orbisk::report
