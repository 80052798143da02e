#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "imaging/Bitmap.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/WebpWriter.h"

namespace orbisk::imaging {

// The JPEG quality of captures and of conversions not told otherwise: files small enough to pass
// around, text still readable.
inline constexpr int kJpegQuality = 60;

// Whether an image of that size fits a JPEG file (kMaxJpegDimension each way).
bool FitsJpeg(int64_t width, int64_t height);

// An image too wide or too tall for a JPEG file. what() is the English message.
class JpegSizeError : public std::runtime_error {
public:
    JpegSizeError(int64_t width, int64_t height);
    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }

private:
    int64_t width_;
    int64_t height_;
};

// Writes the image, of any depth, as a JPEG at quality. Raises JpegSizeError for an image over
// the format's size, files::FileError naming the file and the system's reason when it cannot be
// written; a failed write leaves no file and an existing one unchanged.
void WriteJpegImage(const Bitmap& image, int quality, const std::string& path,
                    const files::AtomicFileWriter::Placement& placement = {});

// Writes the image reduced to 256 colours as an 8-bit palette PNG: no alpha, adaptive row
// filters, compression level 9. Raises files::FileError as WriteJpegImage does. progress, when
// given, hears how many rows are written. counted, when given, are the image's colour counts
// (CountColorCells), made while it was drawn; the image is then not counted again.
void WritePalettePng(const Bitmap& image, const std::string& path,
                     const std::function<void(int32_t done, int32_t total)>& progress = {},
                     const files::AtomicFileWriter::Placement& placement = {},
                     std::optional<std::vector<ColorCell>> counted = std::nullopt);

// Writes the image as an 8-bit RGB PNG, every colour as it is: no alpha, adaptive row filters,
// compression level 9 deflated on every core. Errors and progress as WritePalettePng.
void WriteTrueColourPng(const Bitmap& image, const std::string& path,
                        const std::function<void(int32_t done, int32_t total)>& progress = {},
                        const files::AtomicFileWriter::Placement& placement = {});

// Writes the image as a WebP file, lossy or lossless as encoding says. Raises WebpSizeError for
// an image over the format's size, and files::FileError as WriteJpegImage does.
void WriteWebpImage(const Bitmap& image, const WebpEncoding& encoding, const std::string& path,
                    const files::AtomicFileWriter::Placement& placement = {});

// Writes the image as a BMP file at its own depth; errors as WriteJpegImage.
void WriteBmp(const Bitmap& image, const std::string& path,
              const files::AtomicFileWriter::Placement& placement = {});

}  // namespace orbisk::imaging
