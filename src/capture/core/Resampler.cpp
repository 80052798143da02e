/*
 * Scales a bitmap to the size of another in two passes, first across and then down. ComputeTaps
 * works out once per axis which source pixels make up each output position and with what weights;
 * ResampleRow applies the column weights, and Resample blends the resulting rows with the row
 * weights. Both passes work in integers and round to bytes through ToByte. The kinds of
 * interpolation differ only in the weights, so the passes are the same for all of them.
 */
#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace orbisk::capture {

namespace {

// With 14 bits a full sum is 255 * 16384 = 4,177,920, which leaves ample room in an int32_t for
// the swings of negative weights.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// Source taps of one output position: weights in 1/16384, summing to exactly 16384.
struct Taps {
    // weights[k] belongs to source pixel first + k, and the last of them is still inside the
    // source.
    int32_t first;
    std::vector<int32_t> weights;
};

double Triangle(double t) {
    t = std::fabs(t);
    return t < 1.0 ? 1.0 - t : 0.0;
}

// Catmull-Rom (Keys' cubic with a = -0.5): sharp enough for text, interpolating, and with small
// negative lobes that keep overshoot modest.
double CatmullRom(double t) {
    t = std::fabs(t);
    if (t < 1.0) {
        return (1.5 * t - 2.5) * t * t + 1.0;
    }
    if (t < 2.0) {
        return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    }
    return 0.0;
}

// For every output position, the source taps. The high-quality kinds widen the kernel by the
// shrink factor, so that every source pixel contributes (a low-pass pre-filter) and thin text
// strokes do not alias; plain bilinear samples only the two nearest pixels.
std::vector<Taps> ComputeTaps(int32_t sourceSize, int32_t targetSize, Interpolation kind) {
    std::vector<Taps> taps(static_cast<size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    if (kind == Interpolation::NearestNeighbor) {
        for (int32_t i = 0; i < targetSize; ++i) {
            // Takes the pixel under the middle of the output pixel: from 4 to 2 pixels, these are
            // 1 and 3. The min below guards the last position against rounding past the end.
            const auto source = static_cast<int32_t>((i + 0.5) * scale);
            taps[static_cast<size_t>(i)] = {std::min(source, sourceSize - 1), {kWeightOne}};
        }
        return taps;
    }
    const bool cubic = kind == Interpolation::HighQualityBicubic;
    const double radius = cubic ? 2.0 : 1.0;
    const bool prefilter = kind != Interpolation::Bilinear && scale > 1.0;
    const double stretch = prefilter ? scale : 1.0;
    std::vector<double> raw;
    for (int32_t i = 0; i < targetSize; ++i) {
        // Pixel centres lie at half positions, hence the two halves: from 4 to 2 pixels, output 0
        // is centred at 0.5, midway between source 0 and 1. Without them the picture would shift.
        const double center = (i + 0.5) * scale - 0.5;
        const auto low = static_cast<int32_t>(std::floor(center - radius * stretch));
        const auto high = static_cast<int32_t>(std::ceil(center + radius * stretch));
        const int32_t first = std::clamp(low, 0, sourceSize - 1);
        const int32_t last = std::clamp(high, 0, sourceSize - 1);
        raw.assign(static_cast<size_t>(last - first + 1), 0.0);
        double total = 0.0;
        for (int32_t j = low; j <= high; ++j) {
            const double t = (j - center) / stretch;
            const double w = cubic ? CatmullRom(t) : Triangle(t);
            // Pixels beyond the edge repeat the edge pixel.
            raw[static_cast<size_t>(std::clamp(j, 0, sourceSize - 1) - first)] += w;
            total += w;
        }
        Taps& t = taps[static_cast<size_t>(i)];
        t.first = first;
        t.weights.resize(raw.size());
        int32_t sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < raw.size(); ++k) {
            t.weights[k] = static_cast<int32_t>(std::lround(raw[k] / total * kWeightOne));
            sum += t.weights[k];
            if (t.weights[k] > t.weights[largest]) {
                largest = k;
            }
        }
        // Rounding can miss the full sum: three equal weights give 3 * 5461 = 16383. The largest
        // one takes the difference, where it shows least, so that an area of one colour keeps
        // exactly that colour.
        t.weights[largest] += kWeightOne - sum;
    }
    return taps;
}

// Adding half of one before the shift rounds to the nearest value. The clamp is needed because the
// negative weights of the cubic can carry a sum below 0 or above 255 at sharp edges.
uint8_t ToByte(int32_t accumulated) {
    return static_cast<uint8_t>(std::clamp((accumulated + kWeightOne / 2) >> kWeightBits, 0, 255));
}

void ResampleRow(const uint8_t* source, uint8_t* target, const std::vector<Taps>& columns,
                 int channels) {
    for (size_t x = 0; x < columns.size(); ++x) {
        const Taps& t = columns[x];
        const uint8_t* p = source + static_cast<ptrdiff_t>(t.first) * channels;
        // Room for four channels at most; Resample lets only 3 or 4 through. Each is summed on its
        // own, the fourth byte just like the colours.
        int32_t acc[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const int32_t w = t.weights[k];
            for (int c = 0; c < channels; ++c) {
                acc[c] += w * p[static_cast<ptrdiff_t>(k) * channels + c];
            }
        }
        for (int c = 0; c < channels; ++c) {
            target[x * static_cast<size_t>(channels) + static_cast<size_t>(c)] = ToByte(acc[c]);
        }
    }
}

}  // namespace

Interpolation InterpolationFor(uint8_t kind) {
    switch (kind) {
        case 1:
            return Interpolation::NearestNeighbor;
        case 2:
            return Interpolation::HighQualityBilinear;
        case 3:
            return Interpolation::HighQualityBicubic;
        // Every other number, 0 included, means plain bilinear.
        default:
            return Interpolation::Bilinear;
    }
}

// The target's own size sets the scale, so it must be sized beforehand; if either bitmap is empty,
// the target is left as it is. The two must not share pixels, because target rows are written
// while later source rows are still to be read.
void Resample(const TBitmapEx& source, TBitmapEx& target, Interpolation interpolation) {
    const int bits = source.BitsPerPixel();
    if ((bits != 24 && bits != 32) || target.BitsPerPixel() != bits) {
        throw std::invalid_argument("Resample needs two 24-bit or two 32-bit bitmaps");
    }
    if (source.Width() <= 0 || source.Height() <= 0 || target.Width() <= 0 ||
        target.Height() <= 0) {
        return;
    }
    const int channels = bits / 8;
    const std::vector<Taps> columns = ComputeTaps(source.Width(), target.Width(), interpolation);
    const std::vector<Taps> rows = ComputeTaps(source.Height(), target.Height(), interpolation);

    // Rows are scaled across once each and kept in a ring just deep enough for the widest
    // vertical window, so memory stays at a few rows whatever the height.
    size_t depth = 1;
    // The ring must hold the longest window whole, since a source row's slot is its number modulo
    // depth: at depth 3, row 5 replaces row 2.
    for (const Taps& t : rows) {
        depth = std::max(depth, t.weights.size());
    }
    const size_t rowBytes = static_cast<size_t>(target.Width()) * static_cast<size_t>(channels);
    std::vector<uint8_t> ring(depth * rowBytes);
    int32_t nextSourceRow = 0;
    std::vector<int32_t> acc(rowBytes);

    for (int32_t y = 0; y < target.Height(); ++y) {
        const Taps& t = rows[static_cast<size_t>(y)];
        const auto end = t.first + static_cast<int32_t>(t.weights.size());
        // Skips source rows that no output row uses, as happens when NearestNeighbor shrinks a
        // picture. Windows only move down, so a row passed over or replaced in the ring is not
        // needed again, and rows shared with the window before are not scaled twice.
        nextSourceRow = std::max(nextSourceRow, t.first);
        for (; nextSourceRow < end; ++nextSourceRow) {
            ResampleRow(source.ScanLine(nextSourceRow),
                        &ring[static_cast<size_t>(nextSourceRow) % depth * rowBytes], columns,
                        channels);
        }
        std::fill(acc.begin(), acc.end(), 0);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const int32_t w = t.weights[k];
            // The same modulo as when the row was stored, so a window that wraps past the end of
            // the ring still finds its rows in order.
            const uint8_t* line = &ring[(static_cast<size_t>(t.first) + k) % depth * rowBytes];
            for (size_t i = 0; i < rowBytes; ++i) {
                acc[i] += w * line[i];
            }
        }
        uint8_t* out = target.ScanLine(y);
        for (size_t i = 0; i < rowBytes; ++i) {
            // Sums are rounded only after the whole window is in, since a partial sum may lie
            // outside the byte range.
            out[i] = ToByte(acc[i]);
        }
    }
}

}  // namespace orbisk::capture
