#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

namespace orbisk::bench {

// A page as a whole-page capture shows it: anti-aliased text lines on white, coloured header
// bands and tinted sections, links, and now and then a photo with thousands of colours. The
// same arguments always give the same pixels.
imaging::Bitmap MakeSyntheticPage(int32_t width, int32_t height, int bitsPerPixel);

}  // namespace orbisk::bench
