#pragma once

#include <QImage>
#include <optional>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/ReduceTo256Colors.h"

namespace orbisk::capture {

// A whole-page capture: the grabbed pixels (32 bits per pixel, device pixels) and the capture
// bitmap that shows them without a copy. Moving keeps the pixels where they are. The colours
// may have been counted while the page was drawn, for a PNG.
class CapturedPage {
public:
    CapturedPage() = default;
    explicit CapturedPage(QImage image,
                          std::optional<std::vector<imaging::ColorCell>> colours = std::nullopt);

    bool IsNull() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }
    const imaging::Bitmap& AsBitmap() const { return bitmap_; }
    // The pixels' colour counts (imaging::CountColorCells), when made while they were drawn.
    const std::optional<std::vector<imaging::ColorCell>>& ColourCounts() const { return colours_; }

private:
    QImage image_;
    imaging::Bitmap bitmap_;
    std::optional<std::vector<imaging::ColorCell>> colours_;
};

}  // namespace orbisk::capture
