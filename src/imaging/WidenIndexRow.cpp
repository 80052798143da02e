/*
 * Copies 8-bit rows whole and unpacks narrower ones pixel by pixel; indices needs room for Width()
 * bytes, more than the packed row takes.
 */
#include "imaging/WidenIndexRow.h"

#include <algorithm>

namespace orbisk::imaging {

void WidenIndexRow(const Bitmap& bitmap, int32_t y, uint8_t* indices) {
    const uint8_t* row = bitmap.ScanLine(y);
    const auto width = static_cast<size_t>(bitmap.Width());
    const int bits = bitmap.BitsPerPixel();
    if (bits == 8) {
        std::copy_n(row, width, indices);
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        indices[x] = PixelIndex(row, x, bits);
    }
}

}  // namespace orbisk::imaging
