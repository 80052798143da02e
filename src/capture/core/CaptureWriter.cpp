/*
 * Writes a finished capture in its file format, to a path or onto a stream, and words the messages
 * for a capture that fails. WriteCaptureFile checks the format's size limit and then hands the
 * bitmap to the imaging writer for that format. WriteCaptureToStream goes through it too, using a
 * temporary file that it copies out afterwards. Failures travel as exceptions, which
 * JapaneseReason turns into text for the window.
 */
#include "capture/core/CaptureWriter.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <utility>

#include "capture/core/CaptureError.h"
#include "files/AtomicFileWriter.h"
#include "files/FileError.h"
#include "files/PathForMessage.h"
#include "files/SystemReason.h"
#include "imaging/ImageFiles.h"

namespace orbisk::capture {

using files::AtomicFileWriter;
using imaging::Bitmap;

namespace {

files::FileError StreamError(const std::string& what, const std::string& path, int error) {
    return files::FileError(what + " " + files::PathForMessage(path) + ": " + std::strerror(error),
                            error);
}

}  // namespace

// A 1,280 × 20,000 capture is refused as WebP but passes as JPEG. A WebP that fits, like BMP and
// PNG, leaves at the second test. The English text is taken from imaging's own error.
std::optional<CaptureError> FormatSizeError(CaptureFormat format, int64_t width, int64_t height) {
    if (format == CaptureFormat::Webp && !imaging::FitsWebp(width, height)) {
        return CaptureError(
            "WebP で保存できるのは幅・高さとも 16,383 ピクセルまでです（この画像は " +
                std::to_string(width) + " × " + std::to_string(height) + " ピクセル）。",
            imaging::WebpSizeError(width, height).what());
    }
    if (format != CaptureFormat::Jpeg || imaging::FitsJpeg(width, height)) {
        return std::nullopt;
    }
    return CaptureError("JPEG で保存できるのは幅・高さとも 65,500 ピクセルまでです（この画像は " +
                            std::to_string(width) + " × " + std::to_string(height) +
                            " ピクセル）。",
                        imaging::JpegSizeError(width, height).what());
}

void CheckCaptureCanBeWritten(const std::string& path) {
    // Building the writer is the whole check: it raises the error if there is one, and the probe
    // is given no content.
    const AtomicFileWriter probe(path);
}

void WriteCaptureFile(const Bitmap& capture, CaptureFormat format, const std::string& path,
                      const std::function<void(int32_t, int32_t)>& progress,
                      const AtomicFileWriter::Placement& placement,
                      std::optional<std::vector<imaging::ColorCell>> counted,
                      const CaptureEncoding& encoding) {
    // Tested before a writer is started, so a capture over the limit leaves the path untouched.
    if (const auto error = FormatSizeError(format, capture.Width(), capture.Height())) {
        throw *error;
    }
    switch (format) {
        case CaptureFormat::Bmp:
            imaging::WriteBmp(capture, path, placement);
            break;
        case CaptureFormat::Jpeg:
            imaging::WriteJpegImage(capture, encoding.jpegQuality, path, placement);
            break;
        case CaptureFormat::Png:
            if (encoding.palettePng) {
                // The counts are moved, not copied, and serve this branch alone; the other formats
                // drop them.
                imaging::WritePalettePng(capture, path, progress, placement, std::move(counted));
            } else {
                imaging::WriteTrueColourPng(capture, path, progress, placement);
            }
            break;
        case CaptureFormat::Webp:
            imaging::WriteWebpImage(capture, encoding.webp, path, placement);
            break;
        default:
            // Reached by a format that has no file, such as the clipboard; the caller has to sort
            // these out beforehand.
            throw std::logic_error("no file format to write");
    }
}

void WriteCaptureToStream(const Bitmap& capture, CaptureFormat format, std::ostream& target,
                          std::optional<std::vector<imaging::ColorCell>> counted,
                          const CaptureEncoding& encoding) {
    std::string folder = (std::filesystem::temp_directory_path() / "orbisk-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on folder holds the name of the real folder.
    if (::mkdtemp(folder.data()) == nullptr) {
        throw StreamError("Cannot create", folder, errno);
    }
    const std::string path = folder + "/capture";
    // Declared outside the try block so that it stays open after the folder is removed.
    std::ifstream picture;
    try {
        WriteCaptureFile(capture, format, path, {}, {}, std::move(counted), encoding);
        picture.open(path, std::ios::binary);
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
    // The open file outlives its name: nothing is left behind however the copy ends.
    std::error_code ignored;
    // A removal that fails is passed over, since the open picture can still be sent.
    std::filesystem::remove_all(folder, ignored);
    // Tested after the removal, so the folder goes even when the picture could not be opened. The
    // stream gives no reason, hence EIO.
    if (!picture) {
        throw StreamError("Cannot read", path, EIO);
    }
    // Cleared so that an older error is not blamed on the copy; if the copy fails and errno is
    // still 0, EIO is reported. The flush brings out failures still waiting in the buffer.
    errno = 0;
    target << picture.rdbuf();
    target.flush();
    if (!target) {
        const int error = errno != 0 ? errno : EIO;
        throw files::FileError(
            std::string("Cannot write to standard output: ") + std::strerror(error), error);
    }
}

std::string SaveFailedMessage(const std::string& path, const std::string& reason) {
    return path + " を保存できませんでした。\n" + reason;
}

// The type of the error decides the text. An exception of another type gets the general sentence
// at the end, as its what() need not be Japanese.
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
