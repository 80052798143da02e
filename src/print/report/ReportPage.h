#pragma once

#include <functional>
#include <string>

#include "print/report/ReportContainer.h"

namespace orbisk::report {

class ReportCanvas;
class ReportPrinter;

// A printed page: paper, margins and the panels laid out on it, in layout pixels (378 per
// 100 mm), and the print job that puts it on printer sheets scaled to the paper's height.
class ReportPage : public ReportContainer {
public:
    using NotifyHandler = std::function<void(ReportPage& sender)>;

    explicit ReportPage(ReportObject* owner);

    // Only a form (or nothing) can hold a page.
    void SetParent(ReportContainer* parent) override;
    void Loaded() override;

    int MarginTop() const { return marginTop_; }
    int MarginLeft() const { return marginLeft_; }
    int MarginRight() const { return marginRight_; }
    int MarginBottom() const { return marginBottom_; }
    // A margin changes only to a value above 0 and below the page's width div 2, top and
    // bottom included; anything else is ignored.
    void SetMarginTop(int v) { SetMargin(marginTop_, v); }
    void SetMarginLeft(int v) { SetMargin(marginLeft_, v); }
    void SetMarginRight(int v) { SetMargin(marginRight_, v); }
    void SetMarginBottom(int v) { SetMargin(marginBottom_, v); }

    PageOrientation Orientation() const { return orientation_; }
    void SetOrientation(PageOrientation orientation);
    PaperKind PaperSize() const { return paperSize_; }
    void SetPaperSize(PaperKind paperSize);
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Raised by BeginDoc instead of writing a paper when the paper kind is None.
    void SetOnSetPrinter(NotifyHandler handler) { onSetPrinter_ = std::move(handler); }

    // The printer jobs go to; not owned. Assigning nothing is ignored. Without one, Printer()
    // and BeginDoc throw ReportError.
    ReportPrinter& Printer() const;
    void SetPrinter(ReportPrinter* printer);

    void BeginDoc();
    void PrintPage();
    void NewPage();
    void EndDoc();
    // Ends a job that failed or was cancelled without delivering it where the printer allows
    // that; the page is idle afterwards in any case. Does nothing while idle.
    void AbortDoc();
    // The current sheet's number while printing, 0 when idle.
    int PageNumber() const;
    bool Printing() const { return printing_; }
    // Device pixels per layout pixel of the last PrintPage.
    double Scale() const { return scale_; }

    // The layout size of the paper (landscape swaps them); kept while the paper kind is None.
    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }
    // Width and height of a paper in portrait; 0 × 0 for PaperKind::None.
    static ReportPoint PaperLayoutSize(PaperKind paperSize);
    // The printer's paper code; 0 for PaperKind::None.
    static int PaperCode(PaperKind paperSize);

    void Paint(ReportCanvas& canvas) const override;

protected:
    void AdjustClientRect(ReportRect& rect) const override;
    void Resize() override;

private:
    void SetMargin(int& margin, int value);
    void UpdatePageSize();
    void SetupPrinter();
    void PrintPanels();

    static constexpr int kDefaultMargin = kLayoutPixelsPer100Mm / 10 - 1;
    static constexpr int kBevelWidth = 1;

    int marginTop_ = kDefaultMargin;
    int marginLeft_ = kDefaultMargin;
    int marginRight_ = kDefaultMargin;
    int marginBottom_ = kDefaultMargin;
    PageOrientation orientation_ = PageOrientation::Portrait;
    PaperKind paperSize_ = PaperKind::A4;
    std::string title_;
    NotifyHandler onSetPrinter_;

    ReportPrinter* printer_ = nullptr;
    ReportCanvas* canvas_ = nullptr;
    bool printing_ = false;
    double scale_ = 0.0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
};

}  // namespace orbisk::report
