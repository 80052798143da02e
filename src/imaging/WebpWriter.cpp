/*
 * Encodes a bitmap as WebP with libwebp and hands the bytes to a stream as they are produced.
 * EncodeWebp refuses sizes and qualities out of range, widens depths other than 24 and 32 bits,
 * fills in the config and the picture, and only then imports the pixels and encodes. During the
 * encoding libwebp calls WriteToStream, which finds the stream through the picture's custom_ptr. A
 * failed encoding leaves its error code in the picture, and that becomes std::bad_alloc or a
 * message.
 */
#include "imaging/WebpWriter.h"

#include <webp/encode.h>

#include <memory>
#include <new>
#include <string>

#include "imaging/ImageCodecs.h"
#include "imaging/RgbImage.h"

namespace orbisk::imaging {

namespace {

// Returning 0 makes WebPEncode stop with VP8_ENC_ERROR_BAD_WRITE. custom_ptr is untyped, so it
// must hold exactly the std::ostream* that EncodeWebp stores in it.
int WriteToStream(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* target = static_cast<std::ostream*>(picture->custom_ptr);
    target->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return *target ? 1 : 0;
}

// Frees the picture's own planes however the encoding ends.
struct PictureOwner {
    WebPPicture picture{};
    PictureOwner() { WebPPictureInit(&picture); }
    ~PictureOwner() { WebPPictureFree(&picture); }
    // A copy would share the planes and free them a second time.
    PictureOwner(const PictureOwner&) = delete;
    PictureOwner& operator=(const PictureOwner&) = delete;
};

// The two out-of-memory codes do not get here: EncodeWebp raises std::bad_alloc for them first.
std::string ReasonOf(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_BAD_WRITE:
            return "Stream write error";
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "the image is too large for a WebP file";
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
            return "the image is too detailed for a lossy WebP file at this quality";
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return "the WebP file would be larger than 4 GiB";
        default:
            return "the WebP encoder failed (error " + std::to_string(error) + ")";
    }
}

// Imports 24- and 32-bit rows as they lie, wherever they lie; a 32-bit pixel's fourth byte is
// not alpha.
bool Import(WebPPicture& picture, const Bitmap& pixels) {
    const uint8_t* first = pixels.ScanLine(0);
    // Signed distance between rows: negative when row 1 lies before row 0 in memory, as in a
    // bottom-up bitmap.
    const auto stride = pixels.Height() > 1 ? static_cast<int>(pixels.ScanLine(1) - first) : 0;
    if (pixels.BitsPerPixel() == 32) {
        return WebPPictureImportBGRX(&picture, first, stride) != 0;
    }
    return WebPPictureImportBGR(&picture, first, stride) != 0;
}

}  // namespace

// Tests the upper bound alone: 16383 fits, 16384 does not, and zero or a negative size passes, so
// EncodeWebp checks for those itself.
bool FitsWebp(int64_t width, int64_t height) {
    return width <= kMaxWebpDimension && height <= kMaxWebpDimension;
}

// The limit is spelled out in the text, so it has to change together with kMaxWebpDimension.
WebpSizeError::WebpSizeError(int64_t width, int64_t height)
    : std::runtime_error("A WebP file can be at most 16,383 pixels wide and tall (this image is " +
                         std::to_string(width) + " x " + std::to_string(height) + " pixels).") {}

void EncodeWebp(const Bitmap& image, const WebpEncoding& encoding, std::ostream& target) {
    if (!FitsWebp(image.Width(), image.Height())) {
        throw WebpSizeError(image.Width(), image.Height());
    }
    if (image.Width() <= 0 || image.Height() <= 0 || encoding.quality < 0 ||
        encoding.quality > 100) {
        throw std::runtime_error(
            "a WebP file needs an image of 1 to 16,383 pixels each way and "
            "a quality from 0 to 100");
    }
    // Owns the converted copy, if one is made; pixels points into it, so it must live until the
    // import is done.
    std::unique_ptr<RgbImage> widened;
    const Bitmap* pixels = &image;
    if (image.BitsPerPixel() != 24 && image.BitsPerPixel() != 32) {
        widened = BitmapToRgbImage(image);
        pixels = &widened->Pixels();
    }
    WebPConfig config;
    if (WebPConfigInit(&config) == 0) {
        throw std::runtime_error("the WebP library is not the version Orbisk was built with");
    }
    config.quality = static_cast<float>(encoding.quality);
    config.lossless = encoding.lossless ? 1 : 0;
    // Long pages: the encoder's analysis runs beside its coding.
    config.thread_level = 1;
    PictureOwner owner;
    WebPPicture& picture = owner.picture;
    picture.width = pixels->Width();
    picture.height = pixels->Height();
    // Import reads the size and this flag to choose which planes it fills, ARGB for lossless or
    // YUV for lossy, so they are set before it runs.
    picture.use_argb = encoding.lossless ? 1 : 0;
    picture.writer = WriteToStream;
    picture.custom_ptr = &target;
    if (!Import(picture, *pixels)) {
        throw std::bad_alloc();
    }
    if (WebPEncode(&config, &picture) == 0) {
        if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
            picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
            throw std::bad_alloc();
        }
        throw std::runtime_error(ReasonOf(picture.error_code));
    }
}

}  // namespace orbisk::imaging
