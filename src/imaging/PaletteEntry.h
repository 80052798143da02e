/*
 * Holds one palette colour as 8-bit red, green and blue, compared by value.
 */
#pragma once

#include <cstdint>

namespace orbisk::imaging {

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

}  // namespace orbisk::imaging
