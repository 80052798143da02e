#pragma once

#include "TLRControl.h"

namespace orbisk::report {

// Base of the report items: a window-less control on a report panel that can print itself.
class TCustomLRItem : public TLRControl {
public:
    explicit TCustomLRItem(TLRComponent* owner);

    // Only a report panel can hold an item; one placed on a grid panel goes onto its cell panel.
    void SetParent(TLRWinControl* parent) override;

    // Prints the item; rect is its rectangle in layout pixels in the sheet's frame.
    virtual void PrintItem(TLRCanvas& canvas, const TLRRect& rect, double scale,
                           TPrintStatus status);
};

}  // namespace orbisk::report
