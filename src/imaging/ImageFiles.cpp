/*
 * Saves a Bitmap as JPEG, palette PNG, true-colour PNG, WebP or BMP. Each writer first settles
 * what its format needs, such as size limits, pixel depth or encoder settings, and only then
 * starts the output. The PNG, WebP and BMP writers pass AtomicFileWriter::WriteStream a callback
 * that encodes into the stream it is given, while JPEG goes through WriteJpegFile, which runs its
 * own AtomicFileWriter. The writers share constants but no mutable state.
 */
#include "imaging/ImageFiles.h"

#include <memory>

#include "imaging/ImageCodecs.h"
#include "imaging/JpegWriter.h"
#include "imaging/PngEncoder.h"
#include "imaging/PngFile.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/RgbImage.h"

namespace orbisk::imaging {

namespace {

// Each row takes the filter that compresses it best.
constexpr uint8_t kAdaptiveFilters = 0;
// Deflate's smallest file (level 9); the time it costs is spread over the cores.
constexpr int32_t kSmallestPng = 9;
// The colours of a long capture are counted on every core.
constexpr unsigned kEveryCore = 0;

}  // namespace

// Tests the upper bound only: 65,500 x 1 fits and 65,501 x 1 does not, but a zero or negative size
// passes here and is refused later by WriteJpegFile.
bool FitsJpeg(int64_t width, int64_t height) {
    return width <= kMaxJpegDimension && height <= kMaxJpegDimension;
}

JpegSizeError::JpegSizeError(int64_t width, int64_t height)
    : std::runtime_error("A JPEG file can be at most 65,500 pixels wide and tall (this image is " +
                         std::to_string(width) + " x " + std::to_string(height) + " pixels)."),
      width_(width),
      height_(height) {}

void WriteJpegImage(const Bitmap& image, int quality, const std::string& path,
                    const files::AtomicFileWriter::Placement& placement) {
    // Must precede WriteJpegFile, which would report an oversized image as a plain FileError
    // without its dimensions; it also spares widening an image that cannot be written.
    if (!FitsJpeg(image.Width(), image.Height())) {
        throw JpegSizeError(image.Width(), image.Height());
    }
    const int bits = image.BitsPerPixel();
    // 24- and 32-bit pixels go to the encoder as they are; lower depths are widened first.
    if (bits == 24 || bits == 32) {
        WriteJpegFile(image, quality, path, placement);
        return;
    }
    // The widened image is a temporary that lives until this statement ends, so its pixels outlast
    // the write.
    WriteJpegFile(BitmapToRgbImage(image)->Pixels(), quality, path, placement);
}

void WritePalettePng(const Bitmap& image, const std::string& path,
                     const std::function<void(int32_t, int32_t)>& progress,
                     const files::AtomicFileWriter::Placement& placement,
                     std::optional<std::vector<ColorCell>> counted) {
    PngFile png;
    // Counts supplied for an image of 8 bits or fewer are ignored, and the other overload reduces
    // it from the image alone.
    const bool countedBefore = counted && image.BitsPerPixel() > 8;
    png.Assign(countedBefore ? ReduceTo256Colors(image, std::move(*counted))
                             : ReduceTo256Colors(image, kEveryCore));
    png.Settings().AlphaChannel = false;
    png.Settings().FilterMode = kAdaptiveFilters;
    png.Settings().CompressionLevel = kSmallestPng;
    if (progress) {
        png.SetProgress(progress);
    }
    files::AtomicFileWriter::WriteStream(
        path, [&png](std::ostream& stream) { png.SaveToStream(stream); }, placement);
}

void WriteTrueColourPng(const Bitmap& image, const std::string& path,
                        const std::function<void(int32_t, int32_t)>& progress,
                        const files::AtomicFileWriter::Placement& placement) {
    PngOptions settings;
    settings.FilterMode = kAdaptiveFilters;
    settings.CompressionLevel = kSmallestPng;
    PngEncoder::CheckSettings(settings);
    files::AtomicFileWriter::WriteStream(
        path,
        [&](std::ostream& stream) {
            // Built inside the callback because it needs the stream, and destroyed before control
            // returns to WriteStream.
            PngEncoder encoder(settings, stream, progress);
            encoder.WriteTrueColour(image);
        },
        placement);
}

void WriteWebpImage(const Bitmap& image, const WebpEncoding& encoding, const std::string& path,
                    const files::AtomicFileWriter::Placement& placement) {
    if (!FitsWebp(image.Width(), image.Height())) {
        throw WebpSizeError(image.Width(), image.Height());
    }
    files::AtomicFileWriter::WriteStream(
        path, [&](std::ostream& stream) { EncodeWebp(image, encoding, stream); }, placement);
}

void WriteBmp(const Bitmap& image, const std::string& path,
              const files::AtomicFileWriter::Placement& placement) {
    files::AtomicFileWriter::WriteStream(
        path, [&image](std::ostream& stream) { image.SaveToStream(stream); }, placement);
}

}  // namespace orbisk::imaging
