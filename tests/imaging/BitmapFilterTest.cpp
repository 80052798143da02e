/*
 * Runs BitmapFilter on small pictures whose results can be worked out by hand. Grey turns rows of
 * numbers into a 24-bit bitmap, BitmapFilter hands the callback a window around a pixel, and
 * Values reads one channel of the result back for comparison. SharpenPixel serves to check the
 * arithmetic, while a callback written here that reads a far corner of the window checks the
 * window itself.
 */
#include "imaging/BitmapFilter.h"

#include <gtest/gtest.h>

#include "imaging/SharpenPixel.h"

namespace orbisk::imaging {
namespace {

// A grey image from rows of values (the same value on blue, green and red).
Bitmap Grey(const std::vector<std::vector<int>>& rows) {
    // The first row sets the width, so there must be at least one row and no later row may be
    // longer, or the fill would write past its scan line.
    Bitmap bitmap(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 24);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            std::fill_n(bitmap.ScanLine(static_cast<int32_t>(y)) + 3 * x, 3,
                        static_cast<uint8_t>(rows[y][x]));
        }
    }
    return bitmap;
}

std::vector<std::vector<int>> Values(const Bitmap& bitmap, int channel = 0) {
    std::vector<std::vector<int>> rows;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        rows.emplace_back();
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            rows.back().push_back(bitmap.ScanLine(y)[3 * x + channel]);
        }
    }
    return rows;
}

TEST(SharpenPixel, SharpensAsTheKernelSays) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> in;
        std::vector<std::vector<int>> out;
    };
    // The results follow five times the centre minus its four direct neighbours, clamped to
    // 0..255. A lone pixel of 40 has no neighbours and gives 200; one of 60 gives 300 and ends at
    // 255.
    const std::vector<Case> cases = {
        // Inside 100, edges 200 (one neighbour outside counts 0), corners 300 clamped to 255.
        {"uniform grey",
         {{100, 100, 100, 100}, {100, 100, 100, 100}, {100, 100, 100, 100}, {100, 100, 100, 100}},
         {{255, 200, 200, 255}, {200, 100, 100, 200}, {200, 100, 100, 200}, {255, 200, 200, 255}}},
        {"one pixel", {{40}}, {{200}}},
        {"one bright pixel", {{60}}, {{255}}},
        // Last column of 100s: 500 - 500 = 0; first column of 200s: 1000 - 700 = 300 -> 255.
        {"vertical step",
         {{100, 100, 100, 200, 200, 200},
          {100, 100, 100, 200, 200, 200},
          {100, 100, 100, 200, 200, 200},
          {100, 100, 100, 200, 200, 200},
          {100, 100, 100, 200, 200, 200}},
         {{255, 200, 100, 255, 255, 255},
          {200, 100, 0, 255, 200, 255},
          {200, 100, 0, 255, 200, 255},
          {200, 100, 0, 255, 200, 255},
          {255, 200, 100, 255, 255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap source = Grey(c.in);
        const auto result = BitmapFilter(source, SharpenPixel, 0);
        EXPECT_EQ(result->BitsPerPixel(), 24);
        EXPECT_EQ(Values(*result), c.out);
        EXPECT_EQ(Values(*result, 2), c.out);
        // The source is left as it was.
        EXPECT_EQ(Values(source), c.in);
    }
}

// A lone pixel has no neighbours, so a channel is just multiplied by five. The largest, 50, gives
// 250 and stays below the clamp, which could otherwise hide a mix-up.
TEST(SharpenPixel, TreatsEachChannelOnItsOwn) {
    Bitmap source(1, 1, 24);
    source.ScanLine(0)[0] = 10;  // blue
    source.ScanLine(0)[1] = 30;  // green
    source.ScanLine(0)[2] = 50;  // red
    const auto result = BitmapFilter(source, SharpenPixel, 0);
    EXPECT_EQ(result->ScanLine(0)[0], 50);
    EXPECT_EQ(result->ScanLine(0)[1], 150);
    EXPECT_EQ(result->ScanLine(0)[2], 250);
}

// The window shows rows y - 5 .. y + 5 and pixels x - 5 .. x + 5, zeros outside the bitmap.
void TakeLowerRightFive(int32_t, int32_t, const FilterWindow& window, int32_t param,
                        uint8_t out[3]) {
    // Fifteen bytes lead from column x - 5 to x and fifteen more to x + 5; with row 10 being y +
    // 5, this is the window's far corner.
    const uint8_t* p = window[10] + 15 + 3 * 5;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = static_cast<uint8_t>(param);
}

TEST(BitmapFilter, ShowsEachPixelItsElevenRowWindow) {
    std::vector<std::vector<int>> in(13, std::vector<int>(9));
    for (size_t y = 0; y < in.size(); ++y) {
        for (size_t x = 0; x < in[y].size(); ++x) {
            // The values run from 1 to 117, distinct and never zero, so a zero in the result
            // stands for a place outside the bitmap.
            in[y][x] = static_cast<int>(1 + y * 9 + x);
        }
    }
    const auto result = BitmapFilter(Grey(in), TakeLowerRightFive, 77);
    const std::vector<std::vector<int>> out = Values(*result);
    for (size_t y = 0; y < in.size(); ++y) {
        for (size_t x = 0; x < in[y].size(); ++x) {
            // Pixel (0, 0) expects in[5][5], which is 1 + 45 + 5 = 51; from column 4 or row 8 on,
            // the corner lies outside.
            const int expected = y + 5 < in.size() && x + 5 < in[y].size() ? in[y + 5][x + 5] : 0;
            ASSERT_EQ(out[y][x], expected) << x << ", " << y;
        }
    }
    EXPECT_EQ(Values(*result, 2)[3][3], 77);
}

TEST(BitmapFilter, AcceptsOnlyTwentyFourBitBitmaps) {
    for (const int bits : {1, 4, 8, 16, 32}) {
        const Bitmap capture(4, 4, bits);
        try {
            BitmapFilter(capture, SharpenPixel, 0);
            ADD_FAILURE() << bits;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "BitmapFiletr accepts only 24Bit DIB");
        }
    }
}

}  // namespace
}  // namespace orbisk::imaging
