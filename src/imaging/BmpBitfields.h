#pragma once

#include "imaging/ParsedBmp.h"

namespace orbisk::imaging {

// Turns 16- and 32-bit pixel data into 24-bit data through the colour masks.
void Convert16And32BitTo24Bit(ParsedBmp& dib);

}  // namespace orbisk::imaging
