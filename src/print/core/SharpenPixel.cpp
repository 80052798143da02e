/*
 * Sharpens one pixel, channel by channel: five times its own value minus its four direct
 * neighbours. The weights add up to 1, so an evenly coloured area keeps its value.
 */
#include "SharpenPixel.h"

#include <algorithm>
#include <cmath>

namespace orbisk::print {

namespace {

// Weights for rows y - 1, y, y + 1 and columns x - 1, x, x + 1.
constexpr double kWeights[3][3] = {{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}};

}  // namespace

void SharpenPixel(int32_t, int32_t, const TFilterWindow& window, int32_t, uint8_t out[3]) {
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int row = 0; row < 3; ++row) {
            // The centre pixel starts at byte 15 of row 5.
            const uint8_t* line = window[static_cast<size_t>(4 + row)];
            for (int column = 0; column < 3; ++column) {
                sum += line[12 + 3 * column + c] * kWeights[row][column];
            }
        }
        // A centre of 200 among neighbours of 100 gives 1000 - 400 = 600, stored as 255.
        out[c] = static_cast<uint8_t>(std::clamp<long>(std::lround(sum), 0, 255));
    }
}

}  // namespace orbisk::print
