#pragma once

#include <cstdint>
#include <vector>

#include "print/report/ReportTypes.h"

namespace orbisk::report {

// A device-independent bitmap as the report engine draws it: 24-bit colour, rows top-down,
// one 0xRRGGBB value per pixel.
class ReportDib {
public:
    ReportDib() = default;
    // Throws std::length_error when the size is negative or too large to hold.
    ReportDib(int width, int height, ReportColor fill = kWhite);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    ReportColor Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetPixel(int x, int y, ReportColor c) { pixels_[Index(x, y)] = c; }
    const std::vector<ReportColor>& Pixels() const { return pixels_; }

    // The top-left width × height part; both are clamped to the bitmap's own size.
    ReportDib TopLeft(int width, int height) const;

    // The largest bitmap accepted, in pixels (1 GiB of pixel memory).
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<ReportColor> pixels_;
};

}  // namespace orbisk::report
