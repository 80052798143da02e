/*
 * Checks that reducing a page to a palette of at most 256 colours gives the palette and indices
 * that independent arithmetic predicts. Most pages are built from a list of RGB pixels, reduced,
 * and read back row by row through `AllIndices`. Small pages are compared with values written out
 * by hand, while large random ones are recounted here into cells, then into boxes of cells that
 * share a palette index. Other tests hold the result steady across bit depths and thread counts,
 * and check `CountColorCells`, the per-cell counts, on its own. Random pages use fixed seeds, so a
 * failure can be repeated.
 */
#include "imaging/ReduceTo256Colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "support/UnderDataLimit.h"

namespace orbisk::imaging {
namespace {

using Rgb = std::array<uint8_t, 3>;

// Builds a page from `width * height` colours listed row by row. Only 24 and 32 bits work here,
// because three bytes are written per pixel. At 32 bits the fourth byte keeps whatever the
// `Bitmap` constructor left there.
Bitmap MakeTrueColor(int32_t width, int32_t height, const std::vector<Rgb>& pixels, int bits = 24) {
    Bitmap bitmap(width, height, bits);
    const size_t step = static_cast<size_t>(bits / 8);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Rgb& c = pixels[static_cast<size_t>(y * width + x)];
            uint8_t* p = bitmap.ScanLine(y) + static_cast<size_t>(x) * step;
            // Pixels are stored blue first, while `Rgb` lists red first, so the outer two channels
            // swap places.
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
        }
    }
    return bitmap;
}

// Flattens the image to one byte per pixel without row padding, so that index `y * width + x`
// lines up with the pixel list the page was made from.
std::vector<uint8_t> AllIndices(const IndexedImage& image) {
    std::vector<uint8_t> indices(static_cast<size_t>(image.Width()) *
                                 static_cast<size_t>(image.Height()));
    for (int32_t y = 0; y < image.Height(); ++y) {
        image.ReadRow(y, &indices[static_cast<size_t>(y * image.Width())]);
    }
    return indices;
}

struct Expected {
    const char* name;
    std::vector<Rgb> pixels;
    std::vector<PaletteEntry> palette;
    std::vector<uint8_t> indices;
};

TEST(ReduceTo256Colors, SmallPagesGiveTheExpectedPaletteAndIndices) {
    // In the last two cases both pixels share a cell and so get index 0. Means are cut, not
    // rounded: (8 + 15) / 2 = 11.5 gives 11, (4 + 7) / 2 = 5.5 gives 5, and reds 9 and 10 give 9.
    const std::vector<Expected> cases = {
        {"one colour", {{40, 80, 120}, {40, 80, 120}, {40, 80, 120}}, {{40, 80, 120}}, {0, 0, 0}},
        // Equal variances: green (weight 4) is split and white, above the mean, comes first.
        {"black and white",
         {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
         {{255, 255, 255}, {0, 0, 0}},
         {1, 0, 1}},
        // Green splits first (4 x variance), then red beats blue (3 to 2).
        {"red, green and blue",
         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
         {{0, 255, 0}, {255, 0, 0}, {0, 0, 255}},
         {1, 0, 2}},
        // One cell: its representative is the truncated mean of its pixels.
        {"two colours of one cell", {{8, 4, 8}, {15, 7, 15}}, {{11, 5, 11}}, {0, 0}},
        {"red 9 and red 10", {{9, 0, 0}, {10, 0, 0}}, {{9, 0, 0}}, {0, 0}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is a single row, so its width is the number of colours and the indices come
        // back in the order of the list.
        const Bitmap bitmap = MakeTrueColor(static_cast<int32_t>(c.pixels.size()), 1, c.pixels);
        const IndexedImage image = ReduceTo256Colors(bitmap);
        EXPECT_EQ(image.Palette(), c.palette);
        EXPECT_EQ(AllIndices(image), c.indices);
    }
}

// Random pages with many colours, checked against exact integer arithmetic: every palette entry
// is its box's pixel-weighted mean of cell representatives, with exact halves rounded to even.
TEST(ReduceTo256Colors, PaletteEntriesAreRoundedBoxMeansAndCellsShareIndices) {
    std::mt19937 random(1234);
    // These count the exact halves met in all three rounds, by whether the whole part was even or
    // odd, to show at the end that both tie cases really occurred.
    int evenHalves = 0;
    int oddHalves = 0;
    for (const int distinct : {300, 5000, 60000}) {
        SCOPED_TRACE(distinct);
        const int32_t width = 256;
        const int32_t height = 256;
        std::vector<Rgb> colors(static_cast<size_t>(distinct));
        for (Rgb& c : colors) {
            // The elements of a braced list are evaluated left to right, so red, green and blue
            // take the generator's values in a fixed order with every compiler.
            c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                 static_cast<uint8_t>(random())};
        }
        std::vector<Rgb> pixels(static_cast<size_t>(width * height));
        for (Rgb& p : pixels) {
            p = colors[random() % colors.size()];
        }
        // These two colours are opposite corners of one cell, reds and blues 8 to 15 and greens 4
        // to 7, so each round has a pair that differs in every channel yet must share an index.
        pixels[0] = {8, 4, 8};
        pixels[1] = {15, 7, 15};
        const Bitmap bitmap = MakeTrueColor(width, height, pixels, 32);
        const IndexedImage image = ReduceTo256Colors(bitmap);
        const std::vector<uint8_t> indices = AllIndices(image);
        EXPECT_EQ(indices[0], indices[1]);

        // Representatives per cell, from the pixels.
        struct Cell {
            uint64_t count = 0;
            std::array<uint64_t, 3> sum{};
        };
        // Only cells that occur in the page get an entry, so `count` is at least 1 and the
        // division by it below is defined.
        std::map<uint32_t, Cell> cells;
        for (size_t i = 0; i < pixels.size(); ++i) {
            Cell& cell = cells[CellIndex(pixels[i][0], pixels[i][1], pixels[i][2])];
            ++cell.count;
            for (int a = 0; a < 3; ++a) {
                cell.sum[static_cast<size_t>(a)] += pixels[i][static_cast<size_t>(a)];
            }
        }
        // Boxes: the cells sharing a palette index.
        struct Box {
            uint64_t weight = 0;
            std::array<uint64_t, 3> sum{};
        };
        std::map<uint8_t, Box> boxes;
        for (const auto& [index, cell] : cells) {
            Box& box = boxes[image.CellTable()[index]];
            box.weight += cell.count;
            for (size_t a = 0; a < 3; ++a) {
                // The cell's mean is truncated before it is weighted. Two pixels with reds 8 and
                // 15 add 2 * 11 = 22 to the box, not 23, and summing the raw pixels instead would
                // predict slightly different palette entries.
                box.sum[a] += cell.count * (cell.sum[a] / cell.count);
            }
        }
        ASSERT_LE(image.Palette().size(), 256u);
        // Every palette entry must be used by some cell. Together with the check that the largest
        // index is the last entry, this means the indices run from 0 upwards without a gap.
        ASSERT_EQ(boxes.size(), image.Palette().size());
        EXPECT_EQ(boxes.rbegin()->first, image.Palette().size() - 1);
        for (const auto& [index, box] : boxes) {
            const PaletteEntry& entry = image.Palette()[index];
            const std::array<uint8_t, 3> actual = {entry.red, entry.green, entry.blue};
            for (size_t a = 0; a < 3; ++a) {
                const uint64_t whole = box.sum[a] / box.weight;
                // Comparing twice the remainder with the weight decides the rounding without
                // floating point. A sum of 21 over weight 2 has whole part 10 and remainder 1, and
                // 2 * 1 equals the weight, so it is an exact half.
                const uint64_t twiceRest = 2 * (box.sum[a] % box.weight);
                uint64_t rounded = whole + (twiceRest > box.weight ? 1 : 0);
                if (twiceRest == box.weight) {
                    rounded = whole % 2 == 0 ? whole : whole + 1;
                    // The conditional picks which counter to increment, matching the direction
                    // just taken: an even whole part stays and an odd one goes up.
                    ++(whole % 2 == 0 ? evenHalves : oddHalves);
                }
                EXPECT_EQ(actual[a], rounded) << "palette " << int{index} << " channel " << a;
            }
        }
        // Ties the pixels back to the table: an index may depend only on the pixel's cell, never
        // on its position or its exact colour.
        for (size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(indices[i],
                      image.CellTable()[CellIndex(pixels[i][0], pixels[i][1], pixels[i][2])]);
        }
    }
    // The data must include means of exactly x.5 on both sides (10.5 -> 10, 11.5 -> 12).
    EXPECT_GT(evenHalves, 0);
    EXPECT_GT(oddHalves, 0);
}

TEST(ReduceTo256Colors, SixteenBitPagesReduceLikeTheirWidenedColours) {
    Bitmap sixteen(4, 1, 16);
    // Each channel has five bits, with blue lowest: white, black, a mix of red 16, green 8 and
    // blue 31, then pure blue.
    const std::vector<uint16_t> pixels = {0x7FFF, 0x0000, (16 << 10) | (8 << 5) | 31, 0x1F};
    for (size_t x = 0; x < pixels.size(); ++x) {
        // The low byte goes first, so 0x7FFF is stored as FF 7F.
        sixteen.ScanLine(0)[2 * x] = static_cast<uint8_t>(pixels[x]);
        sixteen.ScanLine(0)[2 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
    }
    // Four pixels of three bytes make 12 bytes, already a multiple of four, so the row can be
    // copied whole into the 24-bit page.
    std::vector<uint8_t> bgr(12);
    sixteen.ReadRowAsBgr(0, bgr.data());
    Bitmap widened(4, 1, 24);
    std::copy(bgr.begin(), bgr.end(), widened.ScanLine(0));
    const IndexedImage a = ReduceTo256Colors(sixteen);
    const IndexedImage b = ReduceTo256Colors(widened);
    EXPECT_EQ(a.Palette(), b.Palette());
    EXPECT_EQ(AllIndices(a), AllIndices(b));
    // Comparing the two results would not notice a widening that is wrong in both, such as 31
    // becoming 248. The fixed white entry does.
    EXPECT_EQ(a.Palette().front(), (PaletteEntry{255, 255, 255}));
}

TEST(ReduceTo256Colors, PaletteImagesKeepTheirIndicesAndColourTable) {
    struct Case {
        int bits;
        std::vector<uint8_t> row;  // stored bytes
        std::vector<uint8_t> indices;
        size_t paletteSize;
        size_t expectedPaletteSize;
    };
    // Packed pixels are read from the high bits down: 0x1F 0x30 holds 1, 15, 3, 0, and 0xA0 is
    // binary 1010 0000, whose first four bits are 1, 0, 1, 0. In the last case the largest index
    // is 7, so a table of 4 grows to 8.
    const std::vector<Case> cases = {
        {8, {7, 0, 255, 3}, {7, 0, 255, 3}, 256, 256},
        {4, {0x1F, 0x30}, {1, 15, 3, 0}, 16, 16},
        {1, {0xA0}, {1, 0, 1, 0}, 2, 2},
        // A short colour table is completed with black up to the largest index used.
        {8, {7, 0, 2, 3}, {7, 0, 2, 3}, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Bitmap bitmap(4, 1, c.bits);
        std::copy(c.row.begin(), c.row.end(), bitmap.ScanLine(0));
        std::vector<PaletteEntry> palette(c.paletteSize);
        for (size_t i = 0; i < palette.size(); ++i) {
            // Red carries the entry's own position, so an entry that moved or was merged with
            // another would show up.
            palette[i] = {static_cast<uint8_t>(i), 1, 2};
        }
        bitmap.SetPalette(palette);
        const IndexedImage image = ReduceTo256Colors(bitmap);
        EXPECT_EQ(AllIndices(image), c.indices);
        // This must stop the test on a mismatch, because `std::equal` below reads as many entries
        // from the image's palette as the source palette has.
        ASSERT_EQ(image.Palette().size(), c.expectedPaletteSize);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), image.Palette().begin()));
        for (size_t i = palette.size(); i < image.Palette().size(); ++i) {
            EXPECT_EQ(image.Palette()[i], PaletteEntry{});
        }
    }
}

// Rows split between threads in bands; a band edge that skipped or repeated a row would change
// the counts and so the palette.
TEST(ReduceTo256Colors, ThreadsGiveTheSamePaletteAndIndices) {
    // One row is fewer than most of the thread counts, and 1001 rows do not divide evenly by 2, 3
    // or 8, so bands of unequal size are covered too.
    for (const int32_t height : {1, 255, 1001}) {
        SCOPED_TRACE(height);
        std::mt19937 random(static_cast<uint32_t>(height));
        std::vector<Rgb> pixels(static_cast<size_t>(7 * height));
        for (Rgb& p : pixels) {
            p = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                 static_cast<uint8_t>(random())};
        }
        const Bitmap bitmap = MakeTrueColor(7, height, pixels);
        const IndexedImage single = ReduceTo256Colors(bitmap, 1);
        for (const unsigned threads : {0u, 2u, 3u, 8u}) {
            SCOPED_TRACE(threads);
            const IndexedImage threaded = ReduceTo256Colors(bitmap, threads);
            EXPECT_EQ(threaded.Palette(), single.Palette());
            EXPECT_EQ(AllIndices(threaded), AllIndices(single));
        }
    }
}

// A thread per band, each with its stack, may not fit a memory-capped process on a machine of
// many cores: the bands whose thread did not start are counted by the caller, to the same cells.
TEST(CountColorCells, CountsEveryBandWhenThreadsCannotStart) {
    const int32_t height = 16 * 256;
    std::mt19937 random(7);
    std::vector<Rgb> pixels(static_cast<size_t>(5 * height));
    for (Rgb& p : pixels) {
        p = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
             static_cast<uint8_t>(random())};
    }
    const Bitmap bitmap = MakeTrueColor(5, height, pixels);
    const std::vector<ColorCell> single = CountColorCells(bitmap, 1);
    // The lambda reports a difference through its return value, as the exit status is all that
    // comes back to be checked. The reference count is taken beforehand, outside the limit.
    const int status = test::ExitStatusUnderDataLimit(48 * 1024 * 1024, [&] {
        const std::vector<ColorCell> threaded = CountColorCells(bitmap, 16);
        for (size_t i = 0; i < single.size(); ++i) {
            if (threaded[i].count != single[i].count || threaded[i].sumRed != single[i].sumRed ||
                threaded[i].sumGreen != single[i].sumGreen ||
                threaded[i].sumBlue != single[i].sumBlue) {
                return 1;
            }
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << "1: the counts differ, 100: the count failed";
}

// Pages are counted run by run; every depth's count must still be the count of its pixels, with
// runs that end at a row's end, start a row, or differ only in a 32-bit pixel's unused byte.
TEST(CountColorCells, RunsCountAsTheirPixels) {
    std::mt19937 random(99);
    const int32_t width = 61;
    const int32_t height = 40;
    for (const int bits : {16, 24, 32}) {
        SCOPED_TRACE(bits);
        Bitmap bitmap(width, height, bits);
        const size_t step = static_cast<size_t>(bits / 8);
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            // `x` advances only in the inner loop. A run is at least 1 long, so the outer loop
            // always progresses, and one that reaches the row's end is cut there.
            for (int32_t x = 0; x < width;) {
                // Few colours in runs of 1 to 70 pixels, longer than the row at times.
                std::array<uint8_t, 4> pixel{static_cast<uint8_t>(random() % 3 * 100),
                                             static_cast<uint8_t>(random() % 2 * 255), 7, 0};
                const int32_t run = static_cast<int32_t>(1 + random() % 70);
                for (int32_t i = 0; i < run && x < width; ++i, ++x) {
                    // The byte changes within a run but is copied only at 32 bits, where `step` is
                    // 4. Runs must still be counted as one colour there.
                    pixel[3] = static_cast<uint8_t>(random());
                    std::copy_n(pixel.begin(), step, row + static_cast<size_t>(x) * step);
                }
            }
        }
        std::vector<ColorCell> expected(kColorCellCount);
        std::vector<uint8_t> bgr(static_cast<size_t>(width) * 3);
        for (int32_t y = 0; y < height; ++y) {
            bitmap.ReadRowAsBgr(y, bgr.data());
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const uint32_t blue = bgr[3 * x];
                const uint32_t green = bgr[3 * x + 1];
                const uint32_t red = bgr[3 * x + 2];
                ColorCell& cell = expected[CellIndex(red, green, blue)];
                ++cell.count;
                // The sums hold only each channel's offset within its cell, which is 8 wide in red
                // and blue and 4 in green. Red 100 is 12 * 8 + 4 and adds 4, and green 255 adds 3.
                cell.sumRed += red & 7;
                cell.sumGreen += green & 3;
                cell.sumBlue += blue & 7;
            }
        }
        const std::vector<ColorCell> counted = CountColorCells(bitmap, 1);
        ASSERT_EQ(counted.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(counted[i].count, expected[i].count) << "cell " << i;
            ASSERT_EQ(counted[i].sumRed, expected[i].sumRed) << "cell " << i;
            ASSERT_EQ(counted[i].sumGreen, expected[i].sumGreen) << "cell " << i;
            ASSERT_EQ(counted[i].sumBlue, expected[i].sumBlue) << "cell " << i;
        }
    }
}

// A width of 0 is enough to make the page empty, even with 5 rows. There is no colour to build a
// palette from, so the call must throw rather than return an empty image.
TEST(ReduceTo256Colors, RefusesAnEmptyImage) {
    const Bitmap empty(0, 5, 24);
    EXPECT_THROW(ReduceTo256Colors(empty), std::invalid_argument);
}

}  // namespace
}  // namespace orbisk::imaging
