#pragma once

#include <functional>

#include "print/report/ReportContainer.h"

namespace orbisk::report {

class ReportPanel;

using BeforePrintHandler =
    std::function<void(ReportPanel& sender, const ReportRect& rect, PrintStatus& status)>;
using NotifyHandler = std::function<void(ReportObject& sender)>;

// Base of the report panels: a panel that can print itself onto a sheet.
class ReportPanel : public ReportContainer {
public:
    explicit ReportPanel(ReportObject* owner);

    // The alignment as the report panels name it; no alignment reads as PanelAlign::Client.
    PanelAlign Placement() const;
    void SetPlacement(PanelAlign align);

    const BeforePrintHandler& BeforePrint() const { return beforePrint_; }
    void SetBeforePrint(BeforePrintHandler handler) { beforePrint_ = std::move(handler); }
    const NotifyHandler& AfterPrint() const { return afterPrint_; }
    void SetAfterPrint(NotifyHandler handler) { afterPrint_ = std::move(handler); }

    // Prints the panel; rect is its rectangle in layout pixels in the sheet's frame and scale is
    // device pixels per layout pixel.
    virtual void PrintPanel(ReportCanvas& canvas, const ReportRect& rect, double scale);

    void Paint(ReportCanvas& canvas) const override;

protected:
    // Status after the BeforePrint handler, PrintStatus::Print without one.
    PrintStatus RaiseBeforePrint(const ReportRect& rect);
    void RaiseAfterPrint();

private:
    BeforePrintHandler beforePrint_;
    NotifyHandler afterPrint_;
};

}  // namespace orbisk::report
