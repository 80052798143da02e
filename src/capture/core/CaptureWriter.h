#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureSettings.h"
#include "files/AtomicFileWriter.h"
#include "imaging/Bitmap.h"
#include "imaging/ImageFiles.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/WebpWriter.h"

namespace orbisk::capture {

// How the lossy and the PNG formats are written; the defaults are the window's.
struct CaptureEncoding {
    // A PNG of at most 256 colours (the window's), or of every colour (8-bit RGB).
    bool palettePng = true;
    int jpegQuality = imaging::kJpegQuality;
    imaging::WebpEncoding webp;
};

// Writes the capture as the format says: BMP at the capture's own depth, JPEG at
// encoding.jpegQuality, WebP as encoding.webp says, or PNG of 256 colours or of every colour (no
// alpha, adaptive row filters, compression level 9), through imaging's one writer of each
// format. Raises files::FileError naming the file and the system's reason, and
// FormatSizeError's CaptureError for a JPEG or WebP over the format's size; a failed write leaves
// no file behind and an existing file unchanged. progress, when given, hears how many rows of the
// PNG are written. placement says what a path that is a symbolic link stands for, and what goes
// with the file as it takes its name. counted, when given, are the capture's colour counts made
// while it was drawn, which a PNG then need not make again.
void WriteCaptureFile(const imaging::Bitmap& capture, CaptureFormat format, const std::string& path,
                      const std::function<void(int32_t done, int32_t total)>& progress = {},
                      const files::AtomicFileWriter::Placement& placement = {},
                      std::optional<std::vector<imaging::ColorCell>> counted = std::nullopt,
                      const CaptureEncoding& encoding = {});

// Writes the capture as WriteCaptureFile does, onto target (standard output) instead of a file:
// the picture is made in a folder of its own in the temporary folder ($TMPDIR, else /tmp), which
// is emptied and removed before the first byte goes out, so that a picture that cannot be made
// leaves nothing half-written on target. Raises what WriteCaptureFile raises, and
// files::FileError when target cannot take the picture.
void WriteCaptureToStream(const imaging::Bitmap& capture, CaptureFormat format,
                          std::ostream& target,
                          std::optional<std::vector<imaging::ColorCell>> counted = std::nullopt,
                          const CaptureEncoding& encoding = {});

// The format's own limit on the size of an image (a JPEG file is at most 65,500 pixels wide and
// tall, a WebP file 16,383), as the message for a capture over it.
std::optional<CaptureError> FormatSizeError(CaptureFormat format, int64_t width, int64_t height);

// Raises files::FileError naming the file and the reason when the file could not be written
// (a missing folder, no permission, a read-only file), so that a long capture is not made in vain.
// Nothing is left behind.
void CheckCaptureCanBeWritten(const std::string& path);

// The user's message for a capture that could not be written.
std::string SaveFailedMessage(const std::string& path, const std::string& reason);

// Why a capture could not be written, as the window tells it: in Japanese, the system's reason
// included.
std::string JapaneseReason(const std::exception& error);

}  // namespace orbisk::capture
