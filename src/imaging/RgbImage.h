#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

namespace orbisk::imaging {

// The encoder side's image: 24-bit (blue, green, red) or 32-bit (blue, green, red, unused)
// pixels, rows top-down. Scaling keeps the pixel format.
class RgbImage {
public:
    RgbImage(int32_t width, int32_t height, int bitsPerPixel)
        : pixels_(width, height, bitsPerPixel) {}
    explicit RgbImage(Bitmap pixels) : pixels_(std::move(pixels)) {}

    int32_t Width() const { return pixels_.Width(); }
    int32_t Height() const { return pixels_.Height(); }
    int BitsPerPixel() const { return pixels_.BitsPerPixel(); }
    const Bitmap& Pixels() const { return pixels_; }
    Bitmap& Pixels() { return pixels_; }

private:
    Bitmap pixels_;
};

}  // namespace orbisk::imaging
