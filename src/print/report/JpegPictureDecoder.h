#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "print/report/ReportDib.h"

namespace orbisk::report {

class JpegDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a JPEG image with libjpeg into a 24-bit bitmap.
class JpegPictureDecoder {
public:
    // True when the data starts with the JPEG start-of-image marker.
    static bool LooksLikeJpeg(std::span<const std::uint8_t> data);
    // Throws JpegDecodeError for data libjpeg cannot decode or an image too large to hold.
    static ReportDib Decode(std::span<const std::uint8_t> data);
};

}  // namespace orbisk::report
