#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CaptureSettings.h"
#include "imaging/Bitmap.h"

namespace orbisk::capture {

// Writes the capture as the format says: BMP at the capture's own depth, JPEG at quality 60, or
// 256-colour PNG (no alpha, adaptive row filters, compression level 9). Raises
// std::runtime_error naming the file and the reason; a failed write leaves no file behind and an
// existing file unchanged. progress, when given, hears how many rows of the PNG are written.
void WriteCaptureFile(const imaging::Bitmap& capture, CaptureFormat format, const std::string& path,
                      const std::function<void(int32_t done, int32_t total)>& progress = {});

// The user's message for a capture that could not be written.
std::string SaveFailedMessage(const std::string& path, const std::string& reason);

}  // namespace orbisk::capture
