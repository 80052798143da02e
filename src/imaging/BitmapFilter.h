#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "imaging/Bitmap.h"

namespace orbisk::imaging {

// Rows y - 5 .. y + 5 around the current pixel: entry j points at pixel x - 5 of row y - 5 + j,
// so pixel x + i of that row starts at byte 15 + 3 * i. Pixels outside the bitmap are zeros.
using FilterWindow = std::array<const uint8_t*, 11>;

// Computes one output pixel (blue, green, red) from its neighbourhood.
using FilterProc = void (*)(int32_t x, int32_t y, const FilterWindow& window, int32_t param,
                            uint8_t out[3]);

// A new 24-bit bitmap with proc applied to every pixel of source, which is left unchanged.
// Raises std::runtime_error when source is not 24-bit.
std::unique_ptr<Bitmap> BitmapFilter(const Bitmap& source, FilterProc proc, int32_t param);

}  // namespace orbisk::imaging
