#pragma once

#include "TCustomLRItem.h"
#include "TLRPicture.h"

namespace orbisk::report {

// The image item: a bitmap or JPEG picture, at one bitmap pixel per layout pixel or stretched
// over the item.
class TLRImage : public TCustomLRItem {
public:
    explicit TLRImage(TLRComponent* owner) : TCustomLRItem(owner) {}

    TLRPicture& Picture() { return picture_; }
    const TLRPicture& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

    void PrintItem(TLRCanvas& canvas, const TLRRect& rect, double scale,
                   TPrintStatus status) override;
    void Paint(TLRCanvas& canvas) const override;

private:
    TLRPicture picture_;
    bool stretch_ = false;
};

}  // namespace orbisk::report
