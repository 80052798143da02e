#pragma once

#include <cstdint>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/IndexedImage.h"
#include "imaging/PaletteEntry.h"

namespace orbisk::imaging {

// Colour cells: 5 bits of red, 6 of green, 5 of blue.
inline constexpr size_t kColorCellCount = 65536;

inline uint32_t CellIndex(uint32_t red, uint32_t green, uint32_t blue) {
    return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
}

struct ColorCell {
    uint32_t count = 0;
    uint32_t sumRed = 0;  // sums of the bits below the grid: R & 7, G & 3, B & 7
    uint32_t sumGreen = 0;
    uint32_t sumBlue = 0;
};

// An occupied cell with its representative colour and weight.
struct CellEntry {
    int32_t red;
    int32_t green;
    int32_t blue;
    uint32_t weight;
    uint32_t cell;
};

// The reduction's stages, in order, for benchmarks and tests; ReduceTo256Colors runs them all.
// Counting runs on threads threads (0 one per core); the counts do not depend on it.
std::vector<ColorCell> CountColorCells(const Bitmap& bitmap, unsigned threads = 1);
// Adds more's counts, those of other rows, to total's: the counts of a picture are the sums of
// its bands' counts.
void AddColorCells(std::vector<ColorCell>& total, const std::vector<ColorCell>& more);
std::vector<CellEntry> ListOccupiedCells(const std::vector<ColorCell>& cells);
// Splits the cells into at most 256 boxes; fills cellTable (65,536 entries) and returns the
// palette in the order the boxes are reached.
std::vector<PaletteEntry> SplitCells(std::vector<CellEntry> cells, std::vector<uint8_t>& cellTable);
// Palette indices of row y of a 16-, 24- or 32-bit bitmap.
void MapRowThroughCells(const Bitmap& bitmap, int32_t y, const std::vector<uint8_t>& cellTable,
                        uint8_t* indices);

// The capture as an 8-bit palette image of at most 256 colours, its colours counted on threads
// threads (0 one per core). The result reads its rows from bitmap, which must outlive it.
IndexedImage ReduceTo256Colors(const Bitmap& bitmap, unsigned threads = 1);
// The same, from counts made beforehand: CountColorCells of bitmap, as it is now.
IndexedImage ReduceTo256Colors(const Bitmap& bitmap, std::vector<ColorCell> counted);

}  // namespace orbisk::imaging
