/*
 * Tries the PNG filters on a row and keeps the one whose result RowScore rates highest. Two
 * buffers trade places as better rows turn up, so the returned span may view either.
 */
#include "imaging/AdaptiveFilterChooser.h"

#include <utility>

namespace orbisk::imaging {

AdaptiveFilterChooser::AdaptiveFilterChooser(size_t rowBytes, size_t bytesPerPixel,
                                             int bitsPerPixel)
    : bytesPerPixel_(bytesPerPixel),
      bitsPerPixel_(bitsPerPixel),
      best_(rowBytes + 1),
      candidate_(rowBytes + 1) {}

std::span<const uint8_t> AdaptiveFilterChooser::Choose(std::span<const uint8_t> raw,
                                                       std::span<const uint8_t> previous) {
    FilterRow(kFilterNone, raw, previous, bytesPerPixel_, best_.data());
    int64_t bestScore = RowScore(best_, bitsPerPixel_);
    // A score of -1 ends the search with that row, and 4-bit rows stay unfiltered whatever they
    // score.
    if (bestScore == -1 || bitsPerPixel_ == 4) {
        return best_;
    }
    // Unfiltered rows of palette images compress well; they get a head start.
    if (bitsPerPixel_ == 1 || bitsPerPixel_ == 8) {
        bestScore *= 2;
    }
    for (const PngFilter filter : {kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth}) {
        FilterRow(filter, raw, previous, bytesPerPixel_, candidate_.data());
        const int64_t score = RowScore(candidate_, bitsPerPixel_);
        if (score == -1) {
            return candidate_;
        }
        // Strictly greater, so a tie keeps the earlier filter. The swap exchanges buffers without
        // copying pixels.
        if (score > bestScore) {
            bestScore = score;
            std::swap(best_, candidate_);
        }
    }
    return best_;
}

}  // namespace orbisk::imaging
