/*
 * Checks the arithmetic that splits a tall page into bands for capture: the limits on a page's
 * size, the height of a band for a given width, and the list of bands from top to bottom.
 * WholeDeviceRows adjusts a band height before PlanTiles uses it, and TilesCovering picks from the
 * planned bands those that touch a range of rows. The functions are called with plain numbers; no
 * page is loaded.
 */
#include "capture/core/CaptureTiling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orbisk::capture {
namespace {

TEST(CaptureSizeError, AcceptsPagesWithinTheLimitsAndNamesThemOtherwise) {
    // An empty result means the page fits. 1,200 x 150,000 and 20,000 x 9,000 both come to exactly
    // 180,000,000 pixels, so the limits themselves are allowed.
    EXPECT_FALSE(CaptureSizeError(1200, 100000));
    EXPECT_FALSE(CaptureSizeError(1200, 150000));
    EXPECT_FALSE(CaptureSizeError(20000, 9000));
    const auto tall = CaptureSizeError(1200, 150001);
    ASSERT_TRUE(tall);
    const std::string japanese = tall->what();
    EXPECT_NE(japanese.find("150,001"), std::string::npos) << japanese;
    EXPECT_NE(japanese.find("150,000 ピクセル"), std::string::npos) << japanese;
    EXPECT_EQ(tall->English(),
              "The page is too large to capture (1,200 x 150,001 pixels); a capture can be at most "
              "20,000 pixels wide, 150,000 pixels tall and 180,000,000 pixels in all.");
    EXPECT_TRUE(CaptureSizeError(20001, 100));
    EXPECT_TRUE(CaptureSizeError(20000, 10000));  // 200 million pixels
    ASSERT_TRUE(CaptureSizeError(0, 100));
    EXPECT_EQ(CaptureSizeError(0, 100)->English(),
              "The size of the page could not be read (0 x 100 pixels).");
    EXPECT_TRUE(CaptureSizeError(100, 0));
}

TEST(PlanTiles, CoversThePageOnceInOrder) {
    for (const int height : {1, 7999, 8000, 8001, 40000, 100000, 100001}) {
        SCOPED_TRACE(height);
        const auto tiles = PlanTiles(height, 8000);
        ASSERT_FALSE(tiles.empty());
        // Each band must begin where the one before it ended, which rules out gaps and overlaps;
        // 8001 rows give bands of 8000 and 1.
        int next = 0;
        for (const CaptureTile& tile : tiles) {
            EXPECT_EQ(tile.top, next);
            EXPECT_GT(tile.height, 0);
            EXPECT_LE(tile.height, 8000);
            next = tile.top + tile.height;
        }
        EXPECT_EQ(next, height);
    }
}

TEST(TilesCovering, KeepsTheBandsThatHoldAnyOfTheRows) {
    const auto tiles = PlanTiles(20000, 8000);  // 0, 8000 and 16000, the last 4000 rows
    // The range holds top but not bottom: 7999 to 8000 is one row in the first band, and 500 to
    // 500 is no row at all.
    struct Case {
        int top;
        int bottom;
        std::vector<int> tops;
    };
    for (const Case& c : std::vector<Case>{
             {0, 20000, {0, 8000, 16000}},
             {0, 1, {0}},
             {7999, 8000, {0}},
             {7999, 8001, {0, 8000}},
             {8000, 16000, {8000}},
             {12000, 19999, {8000, 16000}},
             {19999, 30000, {16000}},
             {20000, 30000, {}},
             {500, 500, {}},
         }) {
        SCOPED_TRACE(std::to_string(c.top) + ".." + std::to_string(c.bottom));
        std::vector<int> tops;
        for (const CaptureTile& tile : TilesCovering(tiles, c.top, c.bottom)) {
            tops.push_back(tile.top);
        }
        EXPECT_EQ(tops, c.tops);
    }
}

TEST(TileHeightFor, KeepsBandsNearTenMillionPixels) {
    // Ten million pixels over 2000 columns make 5000 rows; narrow pages are held to 8000 rows and
    // very wide ones to at least 256.
    EXPECT_EQ(TileHeightFor(1024), 8000);
    EXPECT_EQ(TileHeightFor(2000), 5000);
    EXPECT_EQ(TileHeightFor(20000), 500);
    EXPECT_EQ(TileHeightFor(100000), 256);
}

// At a fractional device pixel ratio each band must start on a whole row of the picture, or the
// bands after the first are drawn half a pixel off and the seams show.
TEST(WholeDeviceRows, GivesBandsThatStartOnWholeDevicePixels) {
    // Rows times ratio must be whole: at 1.25 that takes a multiple of 4, so 5333 and 5335 both
    // drop to 5332.
    const struct {
        int32_t rows;
        double ratio;
        int32_t height;
    } cases[] = {
        {5333, 1, 5333},    {5333, 2, 5333},    {5333, 1.5, 5332}, {5333, 1.25, 5332},
        {5335, 1.25, 5332}, {4000, 1.75, 4000}, {3001, 1.1, 3000}, {300, 3.3, 300},
        {1, 1.5, 1},  // no whole height below it: the rows as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " at " << c.ratio);
        EXPECT_EQ(WholeDeviceRows(c.rows, c.ratio), c.height);
    }
    for (const double ratio : {1.5, 1.25, 1.75, 2.5, 3.2}) {
        const int32_t height = WholeDeviceRows(7999, ratio);
        for (const CaptureTile& tile : PlanTiles(40000, height)) {
            const double top = tile.top * ratio;
            EXPECT_DOUBLE_EQ(top, std::round(top)) << ratio << " " << tile.top;
        }
    }
}

TEST(DeferredContentRowsFor, KeepsTheScrolledViewNearFourMillionPixelsWithinABand) {
    // Four million over 1200 is 3333; over 400 it would be 10,000, cut to 8000, and over 20,000 it
    // would be 200, raised to 256.
    EXPECT_EQ(DeferredContentRowsFor(1200), 3333);
    EXPECT_EQ(DeferredContentRowsFor(400), 8000);
    EXPECT_EQ(DeferredContentRowsFor(20000), 256);
    for (const int32_t width : {1, 320, 1200, 1920, 4000, 20000}) {
        EXPECT_LE(DeferredContentRowsFor(width), TileHeightFor(width)) << width;
    }
}

}  // namespace
}  // namespace orbisk::capture
