#pragma once

#include "print/report/ReportItem.h"
#include "print/report/ReportPicture.h"

namespace orbisk::report {

// The image item: a bitmap or JPEG picture, at one bitmap pixel per layout pixel or stretched
// over the item.
class ReportImage : public ReportItem {
public:
    explicit ReportImage(ReportObject* owner) : ReportItem(owner) {}

    ReportPicture& Picture() { return picture_; }
    const ReportPicture& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

    void PrintItem(ReportCanvas& canvas, const ReportRect& rect, double scale,
                   PrintStatus status) override;
    void Paint(ReportCanvas& canvas) const override;

private:
    ReportPicture picture_;
    bool stretch_ = false;
};

}  // namespace orbisk::report
