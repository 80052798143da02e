/*
 * Feeds a picture to BandColourCount in horizontal bands and compares the result with counts made
 * from the whole picture at once. Generated pictures are cut into bands by Rows, added with their
 * first row, and the counts then taken with Take, which gives an empty optional unless the bands
 * covered the picture completely and in order.
 */
#include "capture/core/BandColourCount.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "imaging/IndexedImage.h"

namespace orbisk::capture {
namespace {

using imaging::Bitmap;
using imaging::ColorCell;

// The generator is seeded from the size, so a given size yields the same picture on every run: 37
// by 1000 has the seed 2147. Only three bytes of each pixel are written; the fourth stays as the
// Bitmap was created.
Bitmap RandomPicture(int32_t width, int32_t height) {
    Bitmap picture(width, height, 32);
    std::mt19937 random(static_cast<uint32_t>(width * 31 + height));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        // Runs of one colour, as on a page, between single pixels.
        for (int32_t x = 0; x < width; ++x) {
            // Columns 0, 5, 10 and so on get a random colour, the four between them the row's own.
            // The largest row value used, 999 * 977 = 976,023, fits in the three bytes stored.
            const uint32_t colour = (x % 5 == 0) ? uint32_t(random()) : uint32_t(y * 977);
            row[4 * x] = uint8_t(colour);
            row[4 * x + 1] = uint8_t(colour >> 8);
            row[4 * x + 2] = uint8_t(colour >> 16);
        }
    }
    return picture;
}

// The row stride is measured as the distance from row 0 to row 1, which follows padding or a
// bottom-up layout but needs a picture of at least two rows.
Bitmap Rows(Bitmap& picture, int32_t first, int32_t count) {
    return Bitmap::View32(picture.Width(), count, picture.ScanLine(first),
                          picture.ScanLine(1) - picture.ScanLine(0));
}

bool SameCounts(const std::vector<ColorCell>& a, const std::vector<ColorCell>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The sums are compared as well as the counts, since two cells can hold equally many
        // pixels of different shades. The size check above keeps the index inside both vectors.
        if (a[i].count != b[i].count || a[i].sumRed != b[i].sumRed ||
            a[i].sumGreen != b[i].sumGreen || a[i].sumBlue != b[i].sumBlue) {
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> Indices(const imaging::IndexedImage& image) {
    std::vector<uint8_t> indices(size_t(image.Width()) * size_t(image.Height()));
    for (int32_t y = 0; y < image.Height(); ++y) {
        // Rows are packed without padding: in a picture 37 wide, row 2 starts at index 74.
        image.ReadRow(y, &indices[size_t(y) * size_t(image.Width())]);
    }
    return indices;
}

// The counts made band by band must be the whole picture's, or the PNG written from them would
// differ from one counted after the drawing.
TEST(BandColourCount, BandsInOrderGiveTheWholePicturesCountsAndPng) {
    Bitmap picture = RandomPicture(37, 1000);
    BandColourCount count(1000);
    int32_t first = 0;
    // Bands of unequal height starting at rows 0, 1, 300 and 600, together exactly the 1000 rows
    // announced to the counter.
    for (const int32_t rows : {1, 299, 300, 400}) {
        count.Add(Rows(picture, first, rows), first);
        first += rows;
    }
    const auto counted = count.Take();
    ASSERT_TRUE(counted.has_value());
    EXPECT_TRUE(SameCounts(*counted, imaging::CountColorCells(picture)));

    const imaging::IndexedImage fromBands = imaging::ReduceTo256Colors(picture, *counted);
    const imaging::IndexedImage afterwards = imaging::ReduceTo256Colors(picture, 2);
    EXPECT_EQ(fromBands.Palette(), afterwards.Palette());
    // Equal palettes alone would not do, as pixels could still be mapped to different entries.
    EXPECT_EQ(Indices(fromBands), Indices(afterwards));
}

// Counts that miss or repeat rows are never handed out: the picture is then counted as it is.
TEST(BandColourCount, GivesNoCountsUnlessEveryRowWasCountedOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> bands;  // first row, rows
    };
    // All cases are for 100 rows. The last one covers each row exactly once and is still refused:
    // a band has to start where the one before it ended.
    const std::vector<Case> cases = {
        {"no band", {}},
        {"last band missing", {{0, 60}}},
        {"a band skipped", {{0, 30}, {60, 40}}},
        {"a band repeated", {{0, 30}, {0, 30}, {30, 70}}},
        {"a band past the end", {{0, 60}, {60, 50}}},
        {"out of order", {{30, 70}, {0, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten rows more than the counter expects, so that the band past the end, rows 60 to 109,
        // still reads real pixels.
        Bitmap picture = RandomPicture(9, 110);
        BandColourCount count(100);
        for (const auto& [first, rows] : c.bands) {
            count.Add(Rows(picture, first, rows), first);
        }
        EXPECT_FALSE(count.Take().has_value());
    }
}

TEST(BandColourCount, CountsAreTakenOnce) {
    Bitmap picture = RandomPicture(4, 10);
    BandColourCount count(10);
    // One band completes the count, so the second Take can only come back empty because the first
    // took the counts.
    count.Add(Rows(picture, 0, 10), 0);
    EXPECT_TRUE(count.Take().has_value());
    EXPECT_FALSE(count.Take().has_value());
}

}  // namespace
}  // namespace orbisk::capture
