#pragma once

#include "imaging/BmpFormat.h"

namespace orbisk::imaging {

// Expand run-length pixel data into plain rows; compression becomes 0. Raises BmpError.
void Convert8BitRLETo8BitRGB(ParsedBmp& dib, const BmpLimits& limits = {});
void Convert4BitRLETo4BitRGB(ParsedBmp& dib, const BmpLimits& limits = {});

}  // namespace orbisk::imaging
