#include "capture/core/CaptureWriter.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "capture/core/CaptureError.h"
#include "files/AtomicFileWriter.h"
#include "files/FileError.h"
#include "files/SystemReason.h"
#include "imaging/ImageFiles.h"

namespace orbisk::capture {

using files::AtomicFileWriter;
using imaging::Bitmap;

std::optional<CaptureError> FormatSizeError(CaptureFormat format, int64_t width, int64_t height) {
    if (format != CaptureFormat::Jpeg || imaging::FitsJpeg(width, height)) {
        return std::nullopt;
    }
    return CaptureError("JPEG で保存できるのは幅・高さとも 65,500 ピクセルまでです（この画像は " +
                            std::to_string(width) + " × " + std::to_string(height) +
                            " ピクセル）。",
                        imaging::JpegSizeError(width, height).what());
}

void CheckCaptureCanBeWritten(const std::string& path) {
    const AtomicFileWriter probe(path);
}

void WriteCaptureFile(const Bitmap& capture, CaptureFormat format, const std::string& path,
                      const std::function<void(int32_t, int32_t)>& progress,
                      const AtomicFileWriter::Placement& placement,
                      std::optional<std::vector<imaging::ColorCell>> counted) {
    switch (format) {
        case CaptureFormat::Bmp:
            imaging::WriteBmp(capture, path, placement);
            break;
        case CaptureFormat::Jpeg:
            if (const auto error =
                    FormatSizeError(CaptureFormat::Jpeg, capture.Width(), capture.Height())) {
                throw *error;
            }
            imaging::WriteJpegImage(capture, imaging::kJpegQuality, path, placement);
            break;
        case CaptureFormat::Png:
            imaging::WritePalettePng(capture, path, progress, placement, std::move(counted));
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
