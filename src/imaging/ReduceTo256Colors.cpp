/*
 * Reduces a bitmap to a palette image of at most 256 colours. True-colour pixels are counted into
 * a grid of 65,536 cells, in bands of rows that may run on several threads, and the occupied cells
 * become a list of weighted mean colours. That list is split recursively into boxes, each final
 * box giving one palette entry and writing its index into a cell table. Pixels are later mapped
 * through that table with the same cell formula that counted them, so both passes must read
 * channels alike. Bitmaps of 8 bits or fewer skip all this and keep their own indices.
 */
#include "imaging/ReduceTo256Colors.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "imaging/UsableCores.h"
#include "imaging/WidenIndexRow.h"
#include "imaging/WorkerThread.h"

namespace orbisk::imaging {

namespace {

// Sums of the low bits (at most 7 per pixel) must fit the cells' 32-bit counters.
constexpr uint64_t kMaxPixels = std::numeric_limits<uint32_t>::max() / 8;

// Eight levels of halving give at most 2^8 = 256 boxes, so a palette index fits one byte.
constexpr int kSplitDepth = 8;

// Calls visit(x, blue, green, red) for every pixel of row y; 5-bit channels are widened the way the
// bitmap itself reads them.
template <typename Visit>
void ForEachPixel(const Bitmap& bitmap, int32_t y, Visit visit) {
    const uint8_t* p = bitmap.ScanLine(y);
    const auto width = static_cast<size_t>(bitmap.Width());
    switch (bitmap.BitsPerPixel()) {
        case 32:
            for (size_t x = 0; x < width; ++x, p += 4) {
                visit(x, p[0], p[1], p[2]);
            }
            break;
        case 24:
            for (size_t x = 0; x < width; ++x, p += 3) {
                visit(x, p[0], p[1], p[2]);
            }
            break;
        default:
            for (size_t x = 0; x < width; ++x, p += 2) {
                // Low byte first, blue in the lowest five bits; the top bit is ignored. A channel
                // value of 16 becomes 16 * 255 / 31 = 131.
                const unsigned v = p[0] | (p[1] << 8);
                visit(x, (v & 0x1F) * 255 / 31, ((v >> 5) & 0x1F) * 255 / 31,
                      ((v >> 10) & 0x1F) * 255 / 31);
            }
            break;
    }
}

// Calls visit(length, blue, green, red) for each run of equal pixels in row y. A page's rows are
// mostly long runs of one colour, each then counted once.
template <typename Visit>
void ForEachRun(const Bitmap& bitmap, int32_t y, Visit visit) {
    const auto width = static_cast<size_t>(bitmap.Width());
    // Without this, the code below would read a pixel that does not exist or report a run of
    // length 0.
    if (width == 0) {
        return;
    }
    // Packing the three channels into one integer makes each comparison a single test, and leaving
    // out the fourth byte keeps it from breaking a run.
    if (bitmap.BitsPerPixel() == 32) {
        const uint8_t* p = bitmap.ScanLine(y);
        // The fourth byte is unused.
        const auto colourAt = [p](size_t x) {
            const uint8_t* q = p + 4 * x;
            return uint32_t{q[0]} | (uint32_t{q[1]} << 8) | (uint32_t{q[2]} << 16);
        };
        size_t start = 0;
        uint32_t colour = colourAt(0);
        for (size_t x = 1; x < width; ++x) {
            const uint32_t next = colourAt(x);
            if (next != colour) {
                visit(x - start, colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16);
                start = x;
                colour = next;
            }
        }
        visit(width - start, colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16);
        return;
    }
    // A length of 0 means that no run has begun, so the first pixel is not compared with the
    // zeroed colour.
    size_t length = 0;
    uint32_t runBlue = 0;
    uint32_t runGreen = 0;
    uint32_t runRed = 0;
    ForEachPixel(bitmap, y, [&](size_t, uint32_t blue, uint32_t green, uint32_t red) {
        if (length > 0 && blue == runBlue && green == runGreen && red == runRed) {
            ++length;
            return;
        }
        if (length > 0) {
            visit(length, runBlue, runGreen, runRed);
        }
        length = 1;
        runBlue = blue;
        runGreen = green;
        runRed = red;
    });
    // The last run has no differing pixel after it to report it, so it is visited here.
    visit(length, runBlue, runGreen, runRed);
}

// ForEachPixel reads every depth other than 24 and 32 as 16-bit, so other depths must be stopped
// before they reach it.
void CheckTrueColor(const Bitmap& bitmap) {
    const int bits = bitmap.BitsPerPixel();
    if (bits != 16 && bits != 24 && bits != 32) {
        throw std::invalid_argument("Colour cells need a 16-, 24- or 32-bit bitmap");
    }
}

// Indexed by axis: 0 red, 1 green, 2 blue, the numbering SplitAxis returns and AxisValue takes.
struct BoxStatistics {
    long double mean[3];
    long double variance[3];
};

BoxStatistics Measure(const CellEntry* first, const CellEntry* last) {
    uint64_t n = 0;
    uint64_t sum[3] = {0, 0, 0};
    uint64_t squares[3] = {0, 0, 0};
    for (const CellEntry* c = first; c != last; ++c) {
        const uint64_t w = c->weight;
        const uint64_t v[3] = {static_cast<uint64_t>(c->red), static_cast<uint64_t>(c->green),
                               static_cast<uint64_t>(c->blue)};
        n += w;
        for (int a = 0; a < 3; ++a) {
            sum[a] += w * v[a];
            squares[a] += w * v[a] * v[a];
        }
    }
    BoxStatistics s{};
    const auto total = static_cast<long double>(n);
    for (int a = 0; a < 3; ++a) {
        s.mean[a] = static_cast<long double>(sum[a]) / total;
        s.variance[a] = static_cast<long double>(squares[a]) / total - s.mean[a] * s.mean[a];
    }
    return s;
}

// Red, green and blue weigh 3, 4 and 2; on a tie the earlier axis wins.
int SplitAxis(const BoxStatistics& s) {
    const long double red = 3 * s.variance[0];
    const long double green = 4 * s.variance[1];
    const long double blue = 2 * s.variance[2];
    if (red >= green && red >= blue) {
        return 0;
    }
    return green >= blue ? 1 : 2;
}

int32_t AxisValue(const CellEntry& c, int axis) {
    return axis == 0 ? c.red : (axis == 1 ? c.green : c.blue);
}

// Exact halves go to the even neighbour.
uint8_t RoundHalfEven(long double value) {
    // nearbyintl follows the thread's current rounding mode, which SplitCells sets to nearest: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<uint8_t>(std::nearbyintl(value));
}

struct Splitter {
    std::vector<PaletteEntry>& palette;
    std::vector<uint8_t>& cellTable;

    // Reorders the cells in place and recurses, upper half first, which fixes the palette's order.
    // An empty half returns without adding an entry, so the palette can end up with fewer than 256
    // colours.
    void SplitBox(CellEntry* first, CellEntry* last, int depth) {
        if (first == last) {
            return;
        }
        const BoxStatistics s = Measure(first, last);
        if (depth == kSplitDepth) {
            // Taken before push_back, so it is the position the new entry will get.
            const auto index = static_cast<uint8_t>(palette.size());
            palette.push_back(
                {RoundHalfEven(s.mean[0]), RoundHalfEven(s.mean[1]), RoundHalfEven(s.mean[2])});
            for (const CellEntry* c = first; c != last; ++c) {
                cellTable[c->cell] = index;
            }
            return;
        }
        const int axis = SplitAxis(s);
        const long double mean = s.mean[axis];
        // Upper box (above the mean) in front, lower box (at or below it) behind.
        CellEntry* middle = std::partition(first, last, [&](const CellEntry& c) {
            return static_cast<long double>(AxisValue(c, axis)) > mean;
        });
        // A box with a single cell cannot be divided: its value equals the mean, so it passes down
        // the lower side until it reaches the full depth and becomes one entry.
        SplitBox(first, middle, depth + 1);
        SplitBox(middle, last, depth + 1);
    }
};

// A palette image is passed on as it is; a palette shorter than its indices need is completed
// with black, so that every index of the result names a palette entry.
std::vector<PaletteEntry> PaletteCoveringIndices(const Bitmap& bitmap) {
    std::vector<PaletteEntry> palette = bitmap.Palette();
    palette.resize(std::min<size_t>(palette.size(), 256));
    // The number of values an index of this depth can take; a palette at least that long needs no
    // scan of the pixels.
    const size_t possible = size_t{1} << bitmap.BitsPerPixel();
    if (palette.size() >= possible) {
        return palette;
    }
    std::vector<uint8_t> row(static_cast<size_t>(bitmap.Width()));
    size_t needed = 1;
    // The scan stops once the highest possible index has been found. A 4-bit image with 10 entries
    // and a highest index of 12 needs 13, so three are added. The width must not be 0, as
    // max_element is dereferenced; ReduceTo256Colors rejects such images first.
    for (int32_t y = 0; y < bitmap.Height() && needed < possible; ++y) {
        WidenIndexRow(bitmap, y, row.data());
        needed = std::max<size_t>(needed, *std::max_element(row.begin(), row.end()) + size_t{1});
    }
    palette.resize(std::max(palette.size(), needed));
    return palette;
}

// Rows each thread counts at least; fewer would cost more in starting threads and adding up
// 65,536 cells than the counting itself.
constexpr int32_t kMinRowsPerBand = 256;

// Counts rows first to last - 1 into a grid of its own, so bands running at the same time share no
// cells and need no lock.
std::vector<ColorCell> CountBand(const Bitmap& bitmap, int32_t first, int32_t last) {
    std::vector<ColorCell> cells(kColorCellCount);
    for (int32_t y = first; y < last; ++y) {
        ForEachRun(bitmap, y, [&](size_t length, uint32_t blue, uint32_t green, uint32_t red) {
            // The image's size is checked so that these sums cannot overflow.
            const auto n = static_cast<uint32_t>(length);
            ColorCell& cell = cells[CellIndex(red, green, blue)];
            cell.count += n;
            // Only the bits that CellIndex drops are summed; ListOccupiedCells gets the upper bits
            // back from the cell's number.
            cell.sumRed += (red & 7) * n;
            cell.sumGreen += (green & 3) * n;
            cell.sumBlue += (blue & 7) * n;
        });
    }
    return cells;
}

}  // namespace

void AddColorCells(std::vector<ColorCell>& total, const std::vector<ColorCell>& more) {
    if (total.size() != more.size()) {
        throw std::invalid_argument("Colour counts of different grids cannot be added");
    }
    for (size_t i = 0; i < total.size(); ++i) {
        total[i].count += more[i].count;
        total[i].sumRed += more[i].sumRed;
        total[i].sumGreen += more[i].sumGreen;
        total[i].sumBlue += more[i].sumBlue;
    }
}

std::vector<ColorCell> CountColorCells(const Bitmap& bitmap, unsigned threads) {
    CheckTrueColor(bitmap);
    if (static_cast<uint64_t>(bitmap.Width()) * static_cast<uint64_t>(bitmap.Height()) >
        kMaxPixels) {
        throw std::length_error("The image is too large to reduce to 256 colours");
    }
    const int32_t height = bitmap.Height();
    // One band per 256 full rows at most, and at least one: 1000 rows give no more than 3 bands,
    // however many threads are asked for.
    const auto bands = static_cast<int32_t>(std::clamp<int64_t>(
        threads == 0 ? UsableCores() : threads, 1, std::max(height / kMinRowsPerBand, 1)));
    std::vector<std::vector<ColorCell>> counts(static_cast<size_t>(bands));
    auto countBand = [&](int32_t band) {
        // Each band ends where the next begins, so every row is counted once: 1000 rows in 3 bands
        // split at 333 and 666. The product is taken in 64 bits so that it cannot overflow.
        counts[static_cast<size_t>(band)] =
            CountBand(bitmap, static_cast<int32_t>(int64_t{height} * band / bands),
                      static_cast<int32_t>(int64_t{height} * (band + 1) / bands));
    };
    // Declared after counts and countBand: should anything here throw, the started threads are
    // joined before what they use goes away. Reserved, so that a started thread is always kept.
    std::vector<std::unique_ptr<WorkerThread>> workers;
    workers.reserve(static_cast<size_t>(bands));
    // Band 0 is kept for the calling thread, so workers start at band 1.
    int32_t started = 1;
    try {
        // The worker's lambda copies started, since the loop goes on changing it while the thread
        // runs.
        for (; started < bands; ++started) {
            workers.push_back(
                std::make_unique<WorkerThread>([&countBand, started] { countBand(started); }));
        }
    } catch (const std::system_error&) {
        // Short of threads or memory for their stacks: the bands left are counted here.
    }
    // If a thread failed to start, started still names its band, so none is skipped or counted
    // twice.
    for (int32_t band = started; band < bands; ++band) {
        countBand(band);
    }
    countBand(0);
    // Finish comes before the additions below, which read what the workers wrote.
    for (const std::unique_ptr<WorkerThread>& worker : workers) {
        worker->Finish();
    }
    for (size_t band = 1; band < counts.size(); ++band) {
        AddColorCells(counts[0], counts[band]);
    }
    // An element of a vector is not moved out by a plain return; without std::move the whole grid
    // would be copied.
    return std::move(counts[0]);
}

// Rebuilds each colour from the cell's number plus the mean of its low bits. Reds 201 and 206
// share the cell that starts at 200, their low bits 1 and 6 sum to 7, and 7 / 2 = 3 gives 203.
// Empty cells are skipped, which also avoids dividing by a zero count.
std::vector<CellEntry> ListOccupiedCells(const std::vector<ColorCell>& cells) {
    std::vector<CellEntry> list;
    for (uint32_t i = 0; i < cells.size(); ++i) {
        const ColorCell& c = cells[i];
        if (c.count == 0) {
            continue;
        }
        // The cell's mean colour, truncated.
        list.push_back({static_cast<int32_t>(((i >> 11) << 3) + c.sumRed / c.count),
                        static_cast<int32_t>((((i >> 5) & 63) << 2) + c.sumGreen / c.count),
                        static_cast<int32_t>(((i & 31) << 3) + c.sumBlue / c.count), c.count, i});
    }
    return list;
}

// Takes the cells by value because splitting reorders them. An empty list gives an empty palette.
std::vector<PaletteEntry> SplitCells(std::vector<CellEntry> cells,
                                     std::vector<uint8_t>& cellTable) {
    // Cells that no counted pixel fell into keep index 0.
    cellTable.assign(kColorCellCount, 0);
    std::vector<PaletteEntry> palette;
    palette.reserve(256);
    // The rounding mode belongs to the whole thread, so the caller's mode is saved here and put
    // back after the split.
    const int previousRounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    Splitter{palette, cellTable}.SplitBox(cells.data(), cells.data() + cells.size(), 0);
    std::fesetround(previousRounding);
    return palette;
}

// indices needs room for one byte per pixel of the row. The table should come from this bitmap's
// own counts: a colour that was not counted falls into an unfilled cell and gets index 0.
void MapRowThroughCells(const Bitmap& bitmap, int32_t y, const std::vector<uint8_t>& cellTable,
                        uint8_t* indices) {
    ForEachPixel(bitmap, y, [&](size_t x, uint32_t blue, uint32_t green, uint32_t red) {
        indices[x] = cellTable[CellIndex(red, green, blue)];
    });
}

IndexedImage ReduceTo256Colors(const Bitmap& bitmap, unsigned threads) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        throw std::invalid_argument("An empty image cannot be reduced to 256 colours");
    }
    // Palette images already have at most 256 colours, so their indices are kept and no counting
    // is done.
    if (bitmap.BitsPerPixel() <= 8) {
        return IndexedImage::WidenedIndices(bitmap, PaletteCoveringIndices(bitmap));
    }
    return ReduceTo256Colors(bitmap, CountColorCells(bitmap, threads));
}

IndexedImage ReduceTo256Colors(const Bitmap& bitmap, std::vector<ColorCell> counted) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        throw std::invalid_argument("An empty image cannot be reduced to 256 colours");
    }
    CheckTrueColor(bitmap);
    // A cell's position in counted becomes its index into the cell table, so a larger grid could
    // write past the table's end.
    if (counted.size() != kColorCellCount) {
        throw std::invalid_argument("Colour counts need one cell per 16-bit colour");
    }
    // Filled by SplitCells and then moved into the result along with the palette, so the two stay
    // matched.
    std::vector<uint8_t> cellTable;
    std::vector<PaletteEntry> palette = SplitCells(ListOccupiedCells(counted), cellTable);
    return IndexedImage::MappedThroughCells(bitmap, std::move(palette), std::move(cellTable));
}

}  // namespace orbisk::imaging
