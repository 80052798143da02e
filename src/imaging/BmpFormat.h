#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

#include "imaging/ParsedBmp.h"

namespace orbisk::imaging {

// The largest picture read unless the caller allows more: a capture of a whole page, at most
// 200 million pixels, fits.
inline constexpr uint64_t kDefaultMaxPixels = 200'000'000;

// Upper bounds the reader checks before it allocates: run-length data of a few bytes can claim a
// huge picture, so the decoded size is limited, not only the file size.
struct BmpLimits {
    uint64_t maxPixelBytes = uint64_t{1} << 32;
    // Widths and heights beyond this are refused even when they need no pixel bytes (a width
    // of 0 with millions of rows).
    uint32_t maxDimension = 1u << 24;
    // Width times height; beyond it BmpPixelLimitError is raised before any pixel is read.
    uint64_t maxPixels = kDefaultMaxPixels;
    // Run-length data describes at most 255 pixels in two bytes, except where its escapes skip
    // part of the picture, which common programs do not write; without this rule a file of a
    // few bytes could claim the whole pixel budget. 0 turns the rule off.
    uint64_t maxRunLengthPixelsPerByte = 256;
    // Pixels allowed on top of that rate, so that small pictures are read whatever the length
    // of their run-length data.
    uint64_t runLengthPixelsAlwaysRead = uint64_t{1} << 22;
};

// Bytes per stored row: rows are padded to a multiple of 4 bytes.
uint64_t StoredRowLength(uint32_t bitsPerPixel, int64_t width);

// Splits a BMP file into its header, colour area and pixel bytes. Raises BmpError, and
// BmpPixelLimitError for a picture larger than limits.maxPixels.
ParsedBmp ReadBmp(std::istream& stream, const BmpLimits& limits = {});

// Rejects pixel data shorter than the rows the header describes.
void CheckPixelBytes(const ParsedBmp& dib, uint64_t needed);

}  // namespace orbisk::imaging
