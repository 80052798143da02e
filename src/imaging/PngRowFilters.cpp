/*
 * Builds a PNG-filtered version of one image row and rates how repetitive its bytes are. FilterRow
 * stores the filter number followed by each byte minus a prediction taken from its raw neighbours,
 * and RowScore tallies such a row so that candidates can be compared. Neither keeps state between
 * calls, so the caller supplies the row above.
 */
#include "imaging/PngRowFilters.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace orbisk::imaging {

namespace {

// Returns whichever neighbour is nearest to left + up - upperLeft; ties prefer left, then up, an
// order PNG decoders rely on. With 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6,
// and up wins.
uint8_t Paeth(int left, int up, int upperLeft) {
    const int p = left + up - upperLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upperLeft);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(pb <= pc ? up : upperLeft);
}

}  // namespace

void FilterRow(PngFilter filter, std::span<const uint8_t> raw, std::span<const uint8_t> previous,
               size_t bytesPerPixel, uint8_t* filtered) {
    // filtered needs room for raw.size() + 1 bytes.
    filtered[0] = filter;
    uint8_t* out = filtered + 1;
    const size_t n = raw.size();
    const size_t bpp = bytesPerPixel;
    switch (filter) {
        case kFilterNone:
            std::copy(raw.begin(), raw.end(), out);
            break;
        case kFilterSub:
            for (size_t i = 0; i < n; ++i) {
                // Differences wrap modulo 256, so 3 after 5 is stored as 254. The first bpp bytes
                // have no left neighbour and count it as 0.
                out[i] = static_cast<uint8_t>(raw[i] - (i >= bpp ? raw[i - bpp] : 0));
            }
            break;
        case kFilterUp:
            for (size_t i = 0; i < n; ++i) {
                out[i] = static_cast<uint8_t>(raw[i] - previous[i]);
            }
            break;
        case kFilterAverage:
            for (size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? raw[i - bpp] : 0;
                // The sum is taken as int, so 255 and 255 average to 255 instead of wrapping
                // first.
                out[i] = static_cast<uint8_t>(raw[i] - (left + previous[i]) / 2);
            }
            break;
        case kFilterPaeth:
            for (size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? raw[i - bpp] : 0;
                const int upperLeft = i >= bpp ? previous[i - bpp] : 0;
                out[i] = static_cast<uint8_t>(raw[i] - Paeth(left, previous[i], upperLeft));
            }
            break;
    }
}

int64_t RowScore(std::span<const uint8_t> filtered, int bitsPerPixel) {
    // Four tallies, so that a run of one byte value does not wait on its own last increment.
    std::array<std::array<uint32_t, 256>, 4> tallies{};
    const uint8_t* bytes = filtered.data();
    const size_t n = filtered.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++tallies[0][bytes[i]];
        ++tallies[1][bytes[i + 1]];
        ++tallies[2][bytes[i + 2]];
        ++tallies[3][bytes[i + 3]];
    }
    for (; i < n; ++i) {
        ++tallies[0][bytes[i]];
    }
    std::array<uint32_t, 256> counts;
    for (size_t v = 0; v < counts.size(); ++v) {
        counts[v] = tallies[0][v] + tallies[1][v] + tallies[2][v] + tallies[3][v];
    }
    uint64_t distinct = 0;
    uint64_t c1 = 0;
    uint64_t c2 = 0;
    uint64_t c3 = 0;
    for (const uint32_t c : counts) {
        if (c == 0) {
            continue;
        }
        ++distinct;
        if (c > c1) {
            // The old top counts each move down one place: 9, 5, 2 meeting 12 become 12, 9, 5.
            c3 = std::exchange(c2, std::exchange(c1, c));
        } else if (c > c2) {
            c3 = std::exchange(c2, c);
        } else if (c > c3) {
            c3 = c;
        }
    }
    const uint64_t length = filtered.size();
    // This also catches an empty row, which has no distinct values, before the divisions by length
    // and distinct below.
    if (distinct <= 8 || 100 * c1 >= 90 * length) {
        return -1;
    }
    // Extended precision, as the score has always been computed.
    const long double l = static_cast<long double>(length);
    const long double k = static_cast<long double>(distinct);
    long double score;
    if (bitsPerPixel >= 8) {
        // For 1500 bytes with 100 distinct values, the top three covering 750, this gives 10000 +
        // 500 = 10500.
        score = (l / 1.5L / k) * 1000 + (static_cast<long double>(c1 + c2 + c3) / l) * 1000;
    } else {
        score = (l / 1.5L / k) * 1500 + (static_cast<long double>(c1 + c2) / l) * 1000;
    }
    return static_cast<int64_t>(score);
}

}  // namespace orbisk::imaging
