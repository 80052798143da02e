#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureSettings.h"
#include "files/AtomicFileWriter.h"
#include "imaging/Bitmap.h"
#include "imaging/ReduceTo256Colors.h"

namespace orbisk::capture {

// Writes the capture as the format says: BMP at the capture's own depth, JPEG at quality 60, or
// 256-colour PNG (no alpha, adaptive row filters, compression level 9), through imaging's one
// writer of each format. Raises files::FileError naming the file and the system's reason, and
// FormatSizeError's CaptureError for a JPEG over the format's size; a failed write leaves no file
// behind and an existing file unchanged. progress, when given, hears how many rows of the PNG are
// written. placement says what a path that is a symbolic link stands for, and what goes with the
// file as it takes its name. counted, when given, are the
// capture's colour counts made while it was drawn, which a PNG then need not make again.
void WriteCaptureFile(const imaging::Bitmap& capture, CaptureFormat format, const std::string& path,
                      const std::function<void(int32_t done, int32_t total)>& progress = {},
                      const files::AtomicFileWriter::Placement& placement = {},
                      std::optional<std::vector<imaging::ColorCell>> counted = std::nullopt);

// The format's own limit on the size of an image (a JPEG file is at most 65,500 pixels wide and
// tall), as the message for a capture over it.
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
