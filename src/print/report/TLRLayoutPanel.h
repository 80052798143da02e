#pragma once

#include "TCustomLRPanel.h"

namespace orbisk::report {

// A panel that prints its items and the panels inside it.
class TLRLayoutPanel : public TCustomLRPanel {
public:
    explicit TLRLayoutPanel(TLRComponent* owner) : TCustomLRPanel(owner) {}

    // Only a page or another layout panel can hold it.
    void SetParent(TLRWinControl* parent) override;
    void PrintPanel(TLRCanvas& canvas, const TLRRect& rect, double scale) override;

    // The placement rule shared with the grid panel.
    static void CheckPanelParent(const TLRWinControl* parent);
};

}  // namespace orbisk::report
