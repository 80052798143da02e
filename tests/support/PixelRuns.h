#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

namespace orbisk::test {

// Rows of one colour down a column of a picture: [first, last) and the colour as 0xRRGGBB.
struct PixelRun {
    int first;
    int last;
    uint32_t colour;

    bool operator==(const PixelRun&) const = default;
};

// How a failing test shows a run: "first-last #rrggbb".
inline void PrintTo(const PixelRun& run, std::ostream* out) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", unsigned(run.colour));
    *out << run.first << "-" << run.last << " " << colour;
}

// The runs of a column of `height` rows, read with pixel(y) as 0xRRGGBB.
template <typename Pixel>
std::vector<PixelRun> ColumnRuns(int height, Pixel pixel) {
    std::vector<PixelRun> runs;
    for (int y = 0; y < height; ++y) {
        const uint32_t colour = pixel(y) & 0xffffff;
        if (!runs.empty() && runs.back().colour == colour) {
            runs.back().last = y + 1;
        } else {
            runs.push_back({y, y + 1, colour});
        }
    }
    return runs;
}

// Appends a run, joining it to the last when they have the same colour; empty runs are left out.
inline void AddRun(std::vector<PixelRun>& runs, int first, int last, uint32_t colour) {
    if (last <= first) {
        return;
    }
    if (!runs.empty() && runs.back().colour == colour && runs.back().last == first) {
        runs.back().last = last;
    } else {
        runs.push_back({first, last, colour});
    }
}

}  // namespace orbisk::test
