#pragma once

#include <cstdint>

#include "TBitmapEx.h"

namespace orbisk::capture {

// Palette indices of row y of a 1-, 4- or 8-bit bitmap, one byte each (most significant bits are
// the leftmost pixels).
void WidenIndexRow(const TBitmapEx& bitmap, int32_t y, uint8_t* indices);

}  // namespace orbisk::capture
