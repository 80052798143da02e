#pragma once

#include <cstdint>

#include "TBitmapEx.h"

namespace orbisk::capture {

// The encoder side's image: 24-bit (blue, green, red) or 32-bit (blue, green, red, unused)
// pixels, rows top-down. Scaling keeps the pixel format.
class TGPBitmap {
public:
    TGPBitmap(int32_t width, int32_t height, int bitsPerPixel)
        : pixels_(width, height, bitsPerPixel) {}
    explicit TGPBitmap(TBitmapEx pixels) : pixels_(std::move(pixels)) {}

    int32_t Width() const { return pixels_.Width(); }
    int32_t Height() const { return pixels_.Height(); }
    int BitsPerPixel() const { return pixels_.BitsPerPixel(); }
    const TBitmapEx& Pixels() const { return pixels_; }
    TBitmapEx& Pixels() { return pixels_; }

private:
    TBitmapEx pixels_;
};

}  // namespace orbisk::capture
