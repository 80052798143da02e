#pragma once

#include <vector>

#include "print/report/ReportElement.h"

namespace orbisk::report {

// A control that holds others and lays them out by their alignment.
class ReportContainer : public ReportElement {
public:
    explicit ReportContainer(ReportObject* owner);
    ~ReportContainer() override;

    bool IsWindowed() const override { return true; }

    // Child order: items first, then panels, each in the order they were placed.
    std::vector<ReportElement*> Children() const;

    // The area children are laid out in, in the control's own frame.
    ReportRect ClientRect() const;
    // Lays the aligned children out in the client area now.
    void Realign();

protected:
    // Shrinks the control's rectangle to the area its children are laid out in.
    virtual void AdjustClientRect(ReportRect&) const {}
    // Places the aligned children in rect: top, bottom, left and right ones in turn take a strip
    // from its edges (each group in the order of its edge position), then client ones fill what
    // is left. Children without alignment keep their bounds.
    virtual void AlignControls(ReportRect rect);
    void BoundsChanged(bool sizeChanged) override;

private:
    friend class ReportElement;
    void InsertControl(ReportElement* control);
    void RemoveControl(ReportElement* control);

    std::vector<ReportElement*> controls_;
    std::vector<ReportElement*> winControls_;
    bool aligning_ = false;
};

}  // namespace orbisk::report
