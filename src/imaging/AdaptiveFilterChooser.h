#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/PngRowFilters.h"

namespace orbisk::imaging {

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

}  // namespace orbisk::imaging
