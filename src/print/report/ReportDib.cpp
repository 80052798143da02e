/*
 * Checks a bitmap's size before allocating its row-major pixels, and copies a top-left part row by
 * row, since the rows of the two bitmaps can differ in length.
 */
#include "print/report/ReportDib.h"

#include <algorithm>
#include <stdexcept>

namespace orbisk::report {

ReportDib::ReportDib(int width, int height, ReportColor fill) {
    // The product is taken in 64 bits because two large sides would overflow int before the
    // comparison; 16384 × 16384 is exactly kMaxPixels and still passes.
    if (width < 0 || height < 0 || std::int64_t{width} * height > kMaxPixels) {
        throw std::length_error("Bitmap size out of range");
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

ReportDib ReportDib::TopLeft(int width, int height) const {
    const int w = std::clamp(width, 0, width_);
    const int h = std::clamp(height, 0, height_);
    ReportDib part(w, h);
    for (int y = 0; y < h; ++y) {
        const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
        std::copy(row, row + w,
                  part.pixels_.begin() + static_cast<std::ptrdiff_t>(part.Index(0, y)));
    }
    return part;
}

}  // namespace orbisk::report
