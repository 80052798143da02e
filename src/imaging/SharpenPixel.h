#pragma once

#include <cstdint>

#include "imaging/BitmapFilter.h"

namespace orbisk::imaging {

// 3 x 3 sharpening: five times the pixel less its four direct neighbours, per channel, clamped to
// 0..255. Flat areas keep their value. x, y and param are not used.
void SharpenPixel(int32_t x, int32_t y, const FilterWindow& window, int32_t param, uint8_t out[3]);

}  // namespace orbisk::imaging
