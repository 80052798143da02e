#pragma once

#include <string>

#include "files/AtomicFileWriter.h"
#include "imaging/Bitmap.h"

namespace orbisk::imaging {

// The largest width or height libjpeg writes (JPEG_MAX_DIMENSION); the file format itself stops
// at 65,535.
inline constexpr int32_t kMaxJpegDimension = 65500;

// Writes a 24- or 32-bit bitmap as a baseline JPEG (4:2:0) with libjpeg-turbo's 0..100 quality
// scale. The file appears only when it is complete. Every failure raises files::FileError naming
// the file and the reason (std::bad_alloc when memory runs out). placement says what a path that is
// a symbolic link stands for.
void WriteJpegFile(const Bitmap& pixels, int quality, const std::string& path,
                   const files::AtomicFileWriter::Placement& placement = {});

}  // namespace orbisk::imaging
