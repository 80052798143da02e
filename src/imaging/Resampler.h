#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

namespace orbisk::imaging {

enum class Interpolation { NearestNeighbor, Bilinear, HighQualityBilinear, HighQualityBicubic };

// Kind 1, 2 and 3 of the encoder bridge; anything else is plain bilinear.
Interpolation InterpolationFor(uint8_t kind);

// Draws the whole of source (24 or 32 bits per pixel) into target (same depth, any size).
void Resample(const Bitmap& source, Bitmap& target, Interpolation interpolation);

}  // namespace orbisk::imaging
