#include "imaging/SharpenPixel.h"

#include <algorithm>

namespace orbisk::imaging {

void SharpenPixel(int32_t, int32_t, const FilterWindow& window, int32_t, uint8_t out[3]) {
    // Rows y - 1, y, y + 1; pixel x starts at byte 15 of each, its neighbours 3 bytes either
    // side. Weights: 5 for the pixel, -1 for its four direct neighbours, 0 for the corners,
    // whose terms are left out: every term is a whole number, so the double sum is exact and
    // the same without them; being whole, it converts to an integer without rounding.
    const uint8_t* above = window[4] + 15;
    const uint8_t* row = window[5] + 15;
    const uint8_t* below = window[6] + 15;
    for (int c = 0; c < 3; ++c) {
        const double sum = 5.0 * row[c] - row[c - 3] - row[c + 3] - above[c] - below[c];
        out[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(sum), 0, 255));
    }
}

}  // namespace orbisk::imaging
