#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orbisk::capture {

enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

// Builds the filtered row: filter-type byte then raw.size() bytes. previous is the raw row above
// (all zeros above the first row); bytesPerPixel is at least 1.
void FilterRow(PngFilter filter, std::span<const uint8_t> raw, std::span<const uint8_t> previous,
               size_t bytesPerPixel, uint8_t* filtered);

// Rates a filtered row (filter byte included): -1 means "take it at once", otherwise higher is
// better: few distinct byte values and a strong share of the most common ones.
int64_t RowScore(std::span<const uint8_t> filtered, int bitsPerPixel);

// The adaptive choice of filter for one row. Keeps the candidate buffers between rows.
class AdaptiveFilterChooser {
public:
    AdaptiveFilterChooser(size_t rowBytes, size_t bytesPerPixel, int bitsPerPixel);

    // Returns the chosen filtered row (rowBytes + 1 bytes), valid until the next call.
    std::span<const uint8_t> Choose(std::span<const uint8_t> raw,
                                    std::span<const uint8_t> previous);

private:
    size_t bytesPerPixel_;
    int bitsPerPixel_;
    std::vector<uint8_t> best_;
    std::vector<uint8_t> candidate_;
};

}  // namespace orbisk::capture
