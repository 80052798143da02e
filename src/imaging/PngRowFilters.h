#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orbisk::imaging {

enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

// Builds the filtered row: filter-type byte then raw.size() bytes. previous is the raw row above
// (all zeros above the first row); bytesPerPixel is at least 1.
void FilterRow(PngFilter filter, std::span<const uint8_t> raw, std::span<const uint8_t> previous,
               size_t bytesPerPixel, uint8_t* filtered);

// Rates a filtered row (filter byte included): -1 means "take it at once", otherwise higher is
// better: few distinct byte values and a strong share of the most common ones.
int64_t RowScore(std::span<const uint8_t> filtered, int bitsPerPixel);

}  // namespace orbisk::imaging
