#include "capture/core/CaptureWriter.h"

#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>

#include "capture/core/CaptureError.h"
#include "files/AtomicFileWriter.h"
#include "files/FileError.h"
#include "files/SystemReason.h"
#include "imaging/ImageCodecs.h"
#include "imaging/JpegWriter.h"
#include "imaging/PngFile.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/RgbImage.h"

namespace orbisk::capture {

using files::AtomicFileWriter;
using imaging::Bitmap;
using imaging::PngFile;
using imaging::RgbImage;

namespace {

constexpr int kJpegQuality = 60;
constexpr int32_t kJpegMaxSide = 65500;

// A 32-bit capture goes to the encoder as it is; other depths are converted.
std::unique_ptr<RgbImage> EncoderImage(const Bitmap& capture) {
    if (capture.BitsPerPixel() == 32 && capture.Height() > 1) {
        auto* first = const_cast<uint8_t*>(capture.ScanLine(0));
        const ptrdiff_t stride = capture.ScanLine(1) - capture.ScanLine(0);
        return std::make_unique<RgbImage>(
            Bitmap::View32(capture.Width(), capture.Height(), first, stride));
    }
    return BitmapToRgbImage(capture);
}

void WriteJpeg(const Bitmap& capture, const std::string& path, AtomicFileWriter::Link link) {
    if (const auto error =
            FormatSizeError(CaptureFormat::Jpeg, capture.Width(), capture.Height())) {
        throw *error;
    }
    const std::unique_ptr<RgbImage> image = EncoderImage(capture);
    imaging::WriteJpegFile(image->Pixels(), kJpegQuality, path, link);
}

void WritePng(const Bitmap& capture, const std::string& path,
              const std::function<void(int32_t, int32_t)>& progress, AtomicFileWriter::Link link) {
    PngFile png;
    png.Assign(ReduceTo256Colors(capture, 0));
    png.Settings().AlphaChannel = false;
    png.Settings().FilterMode = 0;
    png.Settings().CompressionLevel = 9;
    if (progress) {
        png.SetProgress(progress);
    }
    AtomicFileWriter::WriteStream(
        path, [&png](std::ostream& stream) { png.SaveToStream(stream); }, link);
}

}  // namespace

std::optional<CaptureError> FormatSizeError(CaptureFormat format, int64_t width, int64_t height) {
    if (format != CaptureFormat::Jpeg || (width <= kJpegMaxSide && height <= kJpegMaxSide)) {
        return std::nullopt;
    }
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return CaptureError("JPEG で保存できるのは幅・高さとも 65,500 ピクセルまでです（この画像は " +
                            w + " × " + h + " ピクセル）。",
                        "A JPEG file can be at most 65,500 pixels wide and tall (this image is " +
                            w + " x " + h + " pixels).");
}

void CheckCaptureCanBeWritten(const std::string& path) {
    const AtomicFileWriter probe(path);
}

void WriteCaptureFile(const Bitmap& capture, CaptureFormat format, const std::string& path,
                      const std::function<void(int32_t, int32_t)>& progress,
                      AtomicFileWriter::Link link) {
    switch (format) {
        case CaptureFormat::Bmp:
            AtomicFileWriter::WriteStream(
                path, [&capture](std::ostream& stream) { capture.SaveToStream(stream); }, link);
            break;
        case CaptureFormat::Jpeg:
            WriteJpeg(capture, path, link);
            break;
        case CaptureFormat::Png:
            WritePng(capture, path, progress, link);
            break;
        default:
            throw std::logic_error("no file format to write");
    }
}

std::string SaveFailedMessage(const std::string& path, const std::string& reason) {
    return path + " を保存できませんでした。\n" + reason;
}

std::string JapaneseReason(const std::exception& error) {
    if (const auto* file = dynamic_cast<const files::FileError*>(&error)) {
        return file->JapaneseReason();
    }
    // Its own message is the window's already.
    if (dynamic_cast<const CaptureError*>(&error) != nullptr) {
        return error.what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return files::JapaneseSystemReason(ENOMEM);
    }
    return "書き込み中にエラーが起きました";
}

}  // namespace orbisk::capture
