/*
 * Keeps a page's size tied to its paper and orientation, and runs the print job. A job goes
 * through BeginDoc, which sets up the printer and opens the document, then PrintPage for the
 * current sheet with NewPage between sheets, and EndDoc or AbortDoc at the end. printing_ marks
 * the open job, and PrintPage throws without it. PrintPage derives scale_ from the sheet's height
 * and hands each child panel its rectangle, moved into the printable area's frame.
 */
#include "print/report/ReportPage.h"

#include "print/report/ReportError.h"
#include "print/report/ReportForm.h"
#include "print/report/ReportLayoutView.h"
#include "print/report/ReportPanel.h"
#include "print/report/ReportPrinter.h"

namespace orbisk::report {

ReportPage::ReportPage(ReportObject* owner) : ReportContainer(owner) {
    SetColor(kWhite);
    UpdatePageSize();
}

void ReportPage::SetParent(ReportContainer* parent) {
    if (parent != nullptr && dynamic_cast<ReportForm*>(parent) == nullptr) {
        throw ReportError("フォーム上にのみ配置できます。");
    }
    ReportContainer::SetParent(parent);
}

// A template read outside design view is for printing only and never shown.
void ReportPage::Loaded() {
    ReportContainer::Loaded();
    if (!Designing()) {
        SetVisible(false);
    }
}

void ReportPage::SetMargin(int& margin, int value) {
    // On an A4 portrait page 794 wide, Width() / 2 is 397, so 1 to 396 are accepted.
    if (value == margin || value <= 0 || value >= Width() / 2) {
        return;
    }
    margin = value;
    Realign();
}

void ReportPage::SetOrientation(PageOrientation orientation) {
    if (orientation == orientation_) {
        return;
    }
    orientation_ = orientation;
    if (!Loading()) {
        UpdatePageSize();
    }
}

void ReportPage::SetPaperSize(PaperKind paperSize) {
    if (paperSize == paperSize_) {
        return;
    }
    paperSize_ = paperSize;
    UpdatePageSize();
}

ReportPoint ReportPage::PaperLayoutSize(PaperKind paperSize) {
    switch (paperSize) {
        case PaperKind::A4:
            // A4 is 210 x 297 mm: at 3.78 layout pixels per mm that is 793.8 and 1122.66, rounded
            // to 794 and 1123.
            return {794, 1123};
        case PaperKind::B4:
            return {945, 1338};
        case PaperKind::B5:
            return {688, 971};
        case PaperKind::A3:
            return {1123, 1587};
        case PaperKind::A5:
            return {559, 794};
        case PaperKind::None:
            break;
    }
    return {0, 0};
}

int ReportPage::PaperCode(PaperKind paperSize) {
    switch (paperSize) {
        case PaperKind::A4:
            return 9;
        case PaperKind::B4:
            return 12;
        case PaperKind::B5:
            return 13;
        case PaperKind::A3:
            return 8;
        case PaperKind::A5:
            return 11;
        case PaperKind::None:
            break;
    }
    return 0;
}

void ReportPage::UpdatePageSize() {
    if (paperSize_ == PaperKind::None) {
        return;
    }
    ReportPoint size = PaperLayoutSize(paperSize_);
    if (orientation_ == PageOrientation::Landscape) {
        std::swap(size.x, size.y);
    }
    // Stored before SetBounds, so that a Resize following from it compares against the new size
    // and finds nothing to put back. A4 landscape ends up as 1123 x 794.
    pageWidth_ = size.x;
    pageHeight_ = size.y;
    if (Width() != pageWidth_ || Height() != pageHeight_) {
        SetBounds(Left(), Top(), pageWidth_, pageHeight_);
    }
}

// A page with a paper keeps the paper's size whatever size it is given.
void ReportPage::Resize() {
    // Once the size matches the paper again the condition is false, so the correction does not
    // keep triggering itself.
    if (paperSize_ != PaperKind::None && !Loading() &&
        (Width() != pageWidth_ || Height() != pageHeight_)) {
        SetBounds(Left(), Top(), pageWidth_, pageHeight_);
    }
}

void ReportPage::AdjustClientRect(ReportRect& rect) const {
    // The default margin is 378 / 10 - 1 = 36. With the bevel, 37 comes off each side, so a
    // rectangle 794 wide keeps 720 for the panels.
    rect.left += marginLeft_ + kBevelWidth;
    rect.top += marginTop_ + kBevelWidth;
    rect.right -= marginRight_ + kBevelWidth;
    rect.bottom -= marginBottom_ + kBevelWidth;
}

ReportPrinter& ReportPage::Printer() const {
    if (printer_ == nullptr) {
        throw ReportError("プリンタが設定されていません。");
    }
    return *printer_;
}

void ReportPage::SetPrinter(ReportPrinter* printer) {
    if (printer != nullptr) {
        printer_ = printer;
    }
}

void ReportPage::SetupPrinter() {
    if (paperSize_ == PaperKind::None) {
        if (onSetPrinter_) {
            onSetPrinter_(*this);
        }
        return;
    }
    ReportPrinter& printer = Printer();
    std::optional<PrinterMode> mode = printer.Mode();
    if (!mode) {
        throw ReportError("用紙設定時にエラーが発生しました。");
    }
    // Only paper and orientation are replaced; the rest of the mode goes back as it was read.
    mode->paperSize = static_cast<std::int16_t>(PaperCode(paperSize_));
    mode->orientation = orientation_ == PageOrientation::Portrait ? 1 : 2;
    printer.SelectMode(*mode);
}

void ReportPage::BeginDoc() {
    if (printing_) {
        throw ReportError("プリンタは印刷中です");
    }
    ReportPrinter& printer = Printer();
    // The mode must be selected before the document starts, because it takes effect with the next
    // document. printing_ is set last, so an exception on the way leaves the page idle.
    SetupPrinter();
    canvas_ = &printer.Canvas();
    printer.SetTitle(title_);
    printer.BeginDoc();
    printing_ = true;
}

void ReportPage::PrintPage() {
    if (!printing_) {
        throw ReportError("BeginDocが呼び出されていません");
    }
    ReportPrinter& printer = Printer();
    canvas_ = &printer.Canvas();
    const std::optional<PrinterCaps> caps = printer.Capabilities();
    // The whole sheet's height is preferred, as Height() covers the whole paper; the printable
    // height is the fallback. A sheet of 7016 device pixels and a page of 1123 give a scale of
    // about 6.25.
    const int hp = caps ? caps->physicalHeight : printer.PageHeight();
    scale_ = static_cast<double>(hp) / Height();
    PrintPanels();
}

// The canvas's origin is the printable area's corner; the page's is the paper's corner.
void ReportPage::PrintPanels() {
    const std::optional<PrinterCaps> caps = Printer().Capabilities();
    // The offset comes in device pixels and is turned into layout pixels: 100 at scale 6.25 is 16,
    // so a panel at left 37 is printed at 21.
    const int dx = caps ? static_cast<int>(caps->physicalOffsetX / scale_) : 0;
    const int dy = caps ? static_cast<int>(caps->physicalOffsetY / scale_) : 0;
    for (ReportElement* child : Children()) {
        if (auto* panel = dynamic_cast<ReportPanel*>(child)) {
            panel->PrintPanel(*canvas_, child->BoundsRect().Offset(-dx, -dy), scale_);
        }
    }
}

void ReportPage::NewPage() {
    if (printer_ != nullptr && printer_->Printing()) {
        printer_->NewPage();
    }
}

// The job counts as closed even when the printer fails to finish it, so the next job can start.
void ReportPage::EndDoc() {
    if (!printing_) {
        return;
    }
    printing_ = false;
    Printer().EndDoc();
}

void ReportPage::AbortDoc() {
    if (!printing_) {
        return;
    }
    printing_ = false;
    Printer().Abort();
}

int ReportPage::PageNumber() const {
    return printing_ ? Printer().PageNumber() : 0;
}

void ReportPage::Paint(ReportCanvas& canvas) const {
    ReportLayoutView::PaintPage(*this, canvas);
}

}  // namespace orbisk::report
