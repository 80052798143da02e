#pragma once

#include "imaging/Bitmap.h"
#include "print/report/ReportDib.h"

namespace orbisk::print {

// The width × height rectangle of a 24-bit image whose top-left corner is (0, top), as the
// report engine's bitmap. Rows and columns beyond the image stay white. Throws
// std::invalid_argument for an image that is not 24-bit.
report::ReportDib ImageSlice(const imaging::Bitmap& image, int32_t top, int width, int height);

}  // namespace orbisk::print
