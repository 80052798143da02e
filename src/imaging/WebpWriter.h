#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>

#include "imaging/Bitmap.h"

namespace orbisk::imaging {

// The largest width or height a WebP file holds (WEBP_MAX_DIMENSION).
inline constexpr int32_t kMaxWebpDimension = 16383;

// The WebP quality of captures not told otherwise: near JPEG's 60 in bytes on text pages, without
// its colour fringes round small type.
inline constexpr int kWebpQuality = 80;

// Whether an image of that size fits a WebP file (kMaxWebpDimension each way).
bool FitsWebp(int64_t width, int64_t height);

// An image too wide or too tall for a WebP file. what() is the English message.
class WebpSizeError : public std::runtime_error {
public:
    WebpSizeError(int64_t width, int64_t height);
};

// How a WebP file is encoded: lossy at quality 0..100, or lossless (quality then is how hard the
// encoder tries for a small file).
struct WebpEncoding {
    int quality = kWebpQuality;
    bool lossless = false;
};

// Encodes the bitmap, of any depth, as a WebP file without alpha onto the stream. Raises
// WebpSizeError for an image over the format's size, std::bad_alloc when memory runs out, and
// std::runtime_error with libwebp's reason otherwise (the stream's own failure too).
void EncodeWebp(const Bitmap& image, const WebpEncoding& encoding, std::ostream& target);

}  // namespace orbisk::imaging
