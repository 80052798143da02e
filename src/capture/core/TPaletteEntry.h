/*
 * One palette colour as three 8-bit channels, black by default and compared channel by channel.
 */
#pragma once

#include <cstdint>

namespace orbisk::capture {

struct TPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

}  // namespace orbisk::capture
