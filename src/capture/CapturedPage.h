#pragma once

#include <QImage>

#include "imaging/Bitmap.h"

namespace orbisk::capture {

// A whole-page capture: the grabbed pixels (32 bits per pixel, device pixels) and the capture
// bitmap that shows them without a copy. Moving keeps the pixels where they are.
class CapturedPage {
public:
    CapturedPage() = default;
    explicit CapturedPage(QImage image);

    bool IsNull() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }
    const imaging::Bitmap& AsBitmap() const { return bitmap_; }

private:
    QImage image_;
    imaging::Bitmap bitmap_;
};

}  // namespace orbisk::capture
