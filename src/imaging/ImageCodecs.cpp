/*
 * Moves pictures between Bitmap and RgbImage, and saves an RgbImage as JPEG or resizes it. A depth
 * the target side accepts is cloned as it is, and any other is rewritten row by row as 24-bit BGR.
 * Saving and resizing report failure through their result instead of a message.
 */
#include "imaging/ImageCodecs.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "imaging/JpegWriter.h"
#include "imaging/Resampler.h"

namespace orbisk::imaging {

namespace {

// FindEncoder returns the position in kEncoders, so reordering the entries changes its results:
// image/bmp is 0 and image/png is 2.
struct EncoderInfo {
    EncoderId clsid;
    const char* mimeType;
};

// Class ids of our own encoders; callers only compare them.
const std::array<EncoderInfo, 3> kEncoders{{
    {{0x6f, 0x72, 0x62, 0x69, 0x73, 0x6b, 0x2d, 0x62, 0x6d, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01},
     "image/bmp"},
    {{0x6f, 0x72, 0x62, 0x69, 0x73, 0x6b, 0x2d, 0x6a, 0x70, 0x67, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x02},
     "image/jpeg"},
    {{0x6f, 0x72, 0x62, 0x69, 0x73, 0x6b, 0x2d, 0x70, 0x6e, 0x67, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x03},
     "image/png"},
}};

}  // namespace

int FindEncoder(const std::string& mimeType, EncoderId& clsid) {
    int result = -1;
    // The walk does not stop at a match: a later entry of the same type wins.
    for (size_t i = 0; i < kEncoders.size(); ++i) {
        if (mimeType == kEncoders[i].mimeType) {
            clsid = kEncoders[i].clsid;
            result = static_cast<int>(i);
        }
    }
    return result;
}

std::unique_ptr<RgbImage> BitmapToRgbImage(const Bitmap& bitmap) {
    const int bits = bitmap.BitsPerPixel();
    if (bits == 24 || bits == 32) {
        return std::make_unique<RgbImage>(bitmap.Clone());
    }
    auto image = std::make_unique<RgbImage>(bitmap.Width(), bitmap.Height(), 24);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadRowAsBgr(y, image->Pixels().ScanLine(y));
    }
    return image;
}

std::unique_ptr<Bitmap> RgbImageToBitmap(const RgbImage& bitmap) {
    if (bitmap.BitsPerPixel() == 24) {
        return std::make_unique<Bitmap>(bitmap.Pixels().Clone());
    }
    // A 32-bit image is reduced here too, so a 32-bit Bitmap sent through BitmapToRgbImage and
    // back returns with 24 bits.
    auto result = std::make_unique<Bitmap>(bitmap.Width(), bitmap.Height(), 24);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        bitmap.Pixels().ReadRowAsBgr(y, result->ScanLine(y));
    }
    return result;
}

bool SaveRgbImageAsJpeg(const RgbImage& image, uint32_t quality, const std::string& path) {
    if (quality > 100) {
        return false;
    }
    EncoderId clsid{};
    if (FindEncoder("image/jpeg", clsid) < 0) {
        return false;
    }
    try {
        WriteJpegFile(image.Pixels(), static_cast<int>(quality), path);
        return true;
    } catch (const std::runtime_error&) {
        // Only runtime errors become false; an exception of another kind, such as std::bad_alloc,
        // would reach the caller.
        return false;
    }
}

bool ResizeRgbImage(std::unique_ptr<RgbImage>& image, int32_t width, int32_t height, uint8_t kind) {
    if (!image || width <= 0 || height <= 0) {
        return false;
    }
    auto resized = std::make_unique<RgbImage>(width, height, image->BitsPerPixel());
    Resample(image->Pixels(), resized->Pixels(), InterpolationFor(kind));
    // The old image is the source of Resample, so it is replaced only after the drawing. The
    // assignment destroys it, which invalidates pointers into its rows.
    image = std::move(resized);
    return true;
}

}  // namespace orbisk::imaging
