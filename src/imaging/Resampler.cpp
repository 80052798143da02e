#include "imaging/Resampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace orbisk::imaging {

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// Source taps of every output position, in flat arrays: output i reads count[i] source pixels
// from first[i] on, with the weights at i * width (in 1/16384, summing to exactly 16384).
struct TapTable {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int32_t> weights;
    size_t width = 1;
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

// The high-quality kinds widen the kernel by the shrink factor, so that every source pixel
// contributes (a low-pass pre-filter) and thin text strokes do not alias; plain bilinear samples
// only the two nearest pixels.
TapTable ComputeTaps(int32_t sourceSize, int32_t targetSize, Interpolation kind) {
    const double scale = static_cast<double>(sourceSize) / targetSize;
    const bool cubic = kind == Interpolation::HighQualityBicubic;
    const double radius = cubic ? 2.0 : 1.0;
    const bool prefilter = kind != Interpolation::Bilinear && scale > 1.0;
    const double stretch = prefilter ? scale : 1.0;
    TapTable table;
    table.width = kind == Interpolation::NearestNeighbor
                      ? 1
                      : static_cast<size_t>(2 * std::ceil(radius * stretch) + 2);
    table.first.resize(static_cast<size_t>(targetSize));
    table.count.resize(static_cast<size_t>(targetSize));
    table.weights.assign(static_cast<size_t>(targetSize) * table.width, 0);
    std::vector<double> raw;
    for (int32_t i = 0; i < targetSize; ++i) {
        const auto at = static_cast<size_t>(i);
        int32_t* weights = &table.weights[at * table.width];
        if (kind == Interpolation::NearestNeighbor) {
            table.first[at] = std::min(static_cast<int32_t>((i + 0.5) * scale), sourceSize - 1);
            table.count[at] = 1;
            weights[0] = kWeightOne;
            continue;
        }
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
        int32_t sum = 0;
        size_t largest = 0;
        std::vector<int32_t> fixed(raw.size());
        for (size_t k = 0; k < raw.size(); ++k) {
            fixed[k] = static_cast<int32_t>(std::lround(raw[k] / total * kWeightOne));
            sum += fixed[k];
            if (fixed[k] > fixed[largest]) {
                largest = k;
            }
        }
        fixed[largest] += kWeightOne - sum;
        // Taps that round to nothing are dropped from both ends.
        size_t from = 0;
        size_t to = fixed.size();
        while (fixed[from] == 0) {
            ++from;
        }
        while (fixed[to - 1] == 0) {
            --to;
        }
        table.first[at] = first + static_cast<int32_t>(from);
        table.count[at] = static_cast<int32_t>(to - from);
        std::copy(fixed.begin() + static_cast<ptrdiff_t>(from),
                  fixed.begin() + static_cast<ptrdiff_t>(to), weights);
    }
    return table;
}

uint8_t ToByte(int32_t accumulated) {
    return static_cast<uint8_t>(std::clamp((accumulated + kWeightOne / 2) >> kWeightBits, 0, 255));
}

template <int Channels>
void ResampleRow(const uint8_t* source, uint8_t* target, const TapTable& columns) {
    const size_t outputs = columns.first.size();
    for (size_t x = 0; x < outputs; ++x) {
        const uint8_t* p = source + static_cast<ptrdiff_t>(columns.first[x]) * Channels;
        const int32_t* w = &columns.weights[x * columns.width];
        const int32_t n = columns.count[x];
        int32_t acc[Channels] = {};
        for (int32_t k = 0; k < n; ++k, p += Channels) {
            for (int c = 0; c < Channels; ++c) {
                acc[c] += w[k] * p[c];
            }
        }
        for (int c = 0; c < Channels; ++c) {
            target[x * Channels + static_cast<size_t>(c)] = ToByte(acc[c]);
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
        default:
            return Interpolation::Bilinear;
    }
}

void Resample(const Bitmap& source, Bitmap& target, Interpolation interpolation) {
    const int bits = source.BitsPerPixel();
    if ((bits != 24 && bits != 32) || target.BitsPerPixel() != bits) {
        throw std::invalid_argument("Resample needs two 24-bit or two 32-bit bitmaps");
    }
    if (source.Width() <= 0 || source.Height() <= 0 || target.Width() <= 0 ||
        target.Height() <= 0) {
        return;
    }
    const int channels = bits / 8;
    const TapTable columns = ComputeTaps(source.Width(), target.Width(), interpolation);
    const TapTable rows = ComputeTaps(source.Height(), target.Height(), interpolation);
    const auto resampleRow = channels == 3 ? ResampleRow<3> : ResampleRow<4>;

    // Down first, then across: the downward pass runs over whole rows and vectorises, and the
    // slower pass across then only sees the target's rows. Only one intermediate row is held.
    const size_t rowBytes = static_cast<size_t>(source.Width()) * static_cast<size_t>(channels);
    std::vector<int32_t> acc(rowBytes);
    std::vector<uint8_t> between(rowBytes);
    for (int32_t y = 0; y < target.Height(); ++y) {
        const auto at = static_cast<size_t>(y);
        const int32_t* weights = &rows.weights[at * rows.width];
        std::fill(acc.begin(), acc.end(), 0);
        for (int32_t k = 0; k < rows.count[at]; ++k) {
            const int32_t w = weights[k];
            const uint8_t* line = source.ScanLine(rows.first[at] + k);
            for (size_t i = 0; i < rowBytes; ++i) {
                acc[i] += w * line[i];
            }
        }
        for (size_t i = 0; i < rowBytes; ++i) {
            between[i] = ToByte(acc[i]);
        }
        resampleRow(between.data(), target.ScanLine(y), columns);
    }
}

}  // namespace orbisk::imaging
