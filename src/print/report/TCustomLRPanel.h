#pragma once

#include <functional>

#include "TLRWinControl.h"

namespace orbisk::report {

class TCustomLRPanel;

using TBeforePrintEvent =
    std::function<void(TCustomLRPanel& sender, const TLRRect& rect, TPrintStatus& status)>;
using TNotifyEvent = std::function<void(TLRComponent& sender)>;

// Base of the report panels: a panel that can print itself onto a sheet.
class TCustomLRPanel : public TLRWinControl {
public:
    explicit TCustomLRPanel(TLRComponent* owner);

    // The alignment as the report panels name it; no alignment reads as laClient.
    TLRAlign LRAlign() const;
    void SetLRAlign(TLRAlign align);

    const TBeforePrintEvent& BeforePrint() const { return beforePrint_; }
    void SetBeforePrint(TBeforePrintEvent handler) { beforePrint_ = std::move(handler); }
    const TNotifyEvent& AfterPrint() const { return afterPrint_; }
    void SetAfterPrint(TNotifyEvent handler) { afterPrint_ = std::move(handler); }

    // Prints the panel; rect is its rectangle in layout pixels in the sheet's frame and scale is
    // device pixels per layout pixel.
    virtual void PrintPanel(TLRCanvas& canvas, const TLRRect& rect, double scale);

    void Paint(TLRCanvas& canvas) const override;

protected:
    // Status after the BeforePrint handler, pstPrint without one.
    TPrintStatus RaiseBeforePrint(const TLRRect& rect);
    void RaiseAfterPrint();

private:
    TBeforePrintEvent beforePrint_;
    TNotifyEvent afterPrint_;
};

}  // namespace orbisk::report
