#pragma once

#include <cstdint>
#include <string_view>

#include "imaging/Bitmap.h"

namespace orbisk::capture {

// Decodes a band the browser drew, a PNG file of exactly the width and rows of the 24-bit
// rows given, into them. Its size is read from its header and compared before anything is
// decoded, so a picture of any other size touches no memory. Throws CaptureError.
void DecodeBandPng(std::string_view png, imaging::Bitmap& rows);

}  // namespace orbisk::capture
