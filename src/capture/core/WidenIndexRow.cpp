/*
 * Unpacks a row of palette indices into one byte per pixel; the caller's buffer must hold Width()
 * bytes.
 */
#include "WidenIndexRow.h"

#include <algorithm>

namespace orbisk::capture {

void WidenIndexRow(const TBitmapEx& bitmap, int32_t y, uint8_t* indices) {
    const uint8_t* row = bitmap.ScanLine(y);
    const auto width = static_cast<size_t>(bitmap.Width());
    const int bits = bitmap.BitsPerPixel();
    if (bits == 8) {
        std::copy_n(row, width, indices);
        return;
    }
    const size_t perByte = static_cast<size_t>(8 / bits);
    const unsigned mask = (1u << bits) - 1;
    for (size_t x = 0; x < width; ++x) {
        // At 4 bits, x = 0 shifts by 4 (high nibble) and x = 1 by 0; at 1 bit, x = 0 shifts by 7.
        const int shift = 8 - bits * static_cast<int>(1 + x % perByte);
        indices[x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
    }
}

}  // namespace orbisk::capture
