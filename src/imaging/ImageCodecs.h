#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/RgbImage.h"

namespace orbisk::imaging {

using EncoderId = std::array<uint8_t, 16>;

inline constexpr uint8_t kInterpolationNearestNeighbor = 1;
inline constexpr uint8_t kInterpolationHighQualityBilinear = 2;
inline constexpr uint8_t kInterpolationHighQualityBicubic = 3;

// Index of the encoder for the MIME type (exact, case-sensitive) in the encoder list, with its
// class id; -1 and the class id untouched when none matches.
int FindEncoder(const std::string& mimeType, EncoderId& clsid);

// The capture as an encoder image: 24- and 32-bit pixels keep their format, lower depths become
// 24-bit.
std::unique_ptr<RgbImage> BitmapToRgbImage(const Bitmap& bitmap);

// Back from the encoder side: always 24 bits per pixel.
std::unique_ptr<Bitmap> RgbImageToBitmap(const RgbImage& bitmap);

// JPEG at quality 0..100. False, with the file untouched, above 100, for an image wider or taller
// than 65,500 pixels (libjpeg's limit), for an empty image, and when the file cannot be written.
bool SaveRgbImageAsJpeg(const RgbImage& image, uint32_t quality, const std::string& path);

// Replaces image by a width x height copy drawn with the interpolation of kind (1 nearest
// neighbour, 2 high-quality bilinear, 3 high-quality bicubic, others plain bilinear). False, with
// image unchanged, for a size of zero or below.
bool ResizeRgbImage(std::unique_ptr<RgbImage>& image, int32_t width, int32_t height, uint8_t kind);

}  // namespace orbisk::imaging
