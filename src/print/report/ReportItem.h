#pragma once

#include "print/report/ReportElement.h"

namespace orbisk::report {

// Base of the report items: a window-less control on a report panel that can print itself.
class ReportItem : public ReportElement {
public:
    explicit ReportItem(ReportObject* owner);

    // Only a report panel can hold an item; one placed on a grid panel goes onto its cell panel.
    void SetParent(ReportContainer* parent) override;

    // Prints the item; rect is its rectangle in layout pixels in the sheet's frame.
    virtual void PrintItem(ReportCanvas& canvas, const ReportRect& rect, double scale,
                           PrintStatus status);
};

}  // namespace orbisk::report
