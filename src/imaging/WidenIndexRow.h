#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/Bitmap.h"

namespace orbisk::imaging {

// Index of pixel x in a row of 1-, 4- or 8-bit pixels; the leftmost pixel is in the most
// significant bits of its byte.
inline uint8_t PixelIndex(const uint8_t* row, size_t x, int bitsPerPixel) {
    const size_t perByte = static_cast<size_t>(8 / bitsPerPixel);
    const int shift = 8 - bitsPerPixel * static_cast<int>(1 + x % perByte);
    return static_cast<uint8_t>((row[x / perByte] >> shift) & ((1u << bitsPerPixel) - 1));
}

// Palette indices of row y of a 1-, 4- or 8-bit bitmap, one byte each (most significant bits are
// the leftmost pixels).
void WidenIndexRow(const Bitmap& bitmap, int32_t y, uint8_t* indices);

}  // namespace orbisk::imaging
