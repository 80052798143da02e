/*
 * Tests how a filter is picked for a PNG row, from the parts up to the choice. RowScore rates a
 * filtered row, with -1 for rows that are plain enough to need no rating; FilterRow builds the
 * filtered row with its type byte in front; AdaptiveFilterChooser picks among the results. The
 * last test recomputes the scores with the first two functions and uses them to predict the
 * chooser's answer, so an error in either can surface there as well.
 */
#include "imaging/AdaptiveFilterChooser.h"

#include <gtest/gtest.h>

#include <random>

namespace orbisk::imaging {
namespace {

// Writes out runs in the given order, so {{0, 2}, {7, 1}} becomes 0, 0, 7.
std::vector<uint8_t> Repeat(std::initializer_list<std::pair<uint8_t, int>> runs) {
    std::vector<uint8_t> bytes;
    for (const auto& [value, count] : runs) {
        bytes.insert(bytes.end(), static_cast<size_t>(count), value);
    }
    return bytes;
}

TEST(RowScore, FollowsItsRule) {
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        int bits;
        int64_t score;
    };
    std::vector<uint8_t> nineValuesTwice;
    for (uint8_t v = 0; v < 9; ++v) {
        nineValuesTwice.insert(nineValuesTwice.end(), 2, v);
    }
    // Eighteen bytes, as many as in nineValuesTwice, so the cases differ in the number of distinct
    // values: eight still give -1, nine get a real score.
    std::vector<uint8_t> eightValues = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7};
    const std::vector<Case> cases = {
        {"one value", Repeat({{5, 10}}), 8, -1},
        {"eight values", eightValues, 8, -1},
        {"one value in 90 %",
         Repeat({{0, 90},
                 {1, 1},
                 {2, 1},
                 {3, 1},
                 {4, 1},
                 {5, 1},
                 {6, 1},
                 {7, 1},
                 {8, 1},
                 {9, 1},
                 {10, 1}}),
         8, -1},
        // 89 % is not enough: (100 / 1.5 / 12) * 1000 + (91 / 100) * 1000 = 5555.5 + 910.
        {"one value in 89 %",
         Repeat({{0, 89},
                 {1, 1},
                 {2, 1},
                 {3, 1},
                 {4, 1},
                 {5, 1},
                 {6, 1},
                 {7, 1},
                 {8, 1},
                 {9, 1},
                 {10, 1},
                 {11, 1}}),
         8, 6465},
        // (18 / 1.5 / 9) * 1000 + (6 / 18) * 1000 = 1333.3 + 333.3
        {"nine values, eight bits", nineValuesTwice, 8, 1666},
        // (18 / 1.5 / 9) * 1500 + (4 / 18) * 1000 = 2000 + 222.2
        {"nine values, two bits", nineValuesTwice, 2, 2222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The score is cut to a whole number, not rounded: 1333.3 + 333.3 gives 1666.
        EXPECT_EQ(RowScore(c.row, c.bits), c.score);
    }
}

TEST(FilterRow, BuildsTheFiveFilters) {
    // The third byte shows the wrap modulo 256: Sub gives 15 - 20 = -5, stored as 251, and Up
    // gives 15 - 100 = -85, stored as 171.
    const std::vector<uint8_t> raw = {10, 20, 15, 200};
    const std::vector<uint8_t> above = {12, 5, 100, 50};
    struct Case {
        PngFilter filter;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {kFilterNone, {0, 10, 20, 15, 200}},
        {kFilterSub, {1, 10, 10, 251, 185}},
        {kFilterUp, {2, 254, 15, 171, 150}},
        // left + up halved: (0 + 12) / 2, (10 + 5) / 2, (20 + 100) / 2, (15 + 50) / 2
        {kFilterAverage, {3, 4, 13, 211, 168}},
        // Paeth predicts up, up, up, then left (the nearest of left, up, upper-left to
        // left + up - upper-left).
        {kFilterPaeth, {4, 254, 15, 171, 185}},
    };
    for (const Case& c : cases) {
        // One byte more than the row, for the filter type in front.
        std::vector<uint8_t> out(5);
        FilterRow(c.filter, raw, above, 1, out.data());
        EXPECT_EQ(out, c.expected) << int{c.filter};
    }
}

// A row whose best filter scores above None but below twice None: eight-bit images keep None,
// sixteen-bit images (no head start) take the better filter.
TEST(AdaptiveFilterChooser, GivesUnfilteredRowsOfPaletteImagesAHeadStart) {
    std::mt19937 random(5);
    const size_t width = 40;
    for (int attempt = 0; attempt < 100000; ++attempt) {
        std::vector<uint8_t> raw(width);
        std::vector<uint8_t> above(width);
        for (size_t i = 0; i < width; ++i) {
            raw[i] = static_cast<uint8_t>(random() % 12);
            above[i] = static_cast<uint8_t>(random() % 12);
        }
        std::vector<uint8_t> row(width + 1);
        FilterRow(kFilterNone, raw, above, 1, row.data());
        const int64_t none = RowScore(row, 8);
        // Starts below -1, the lowest score in use, so the first filter always replaces it. The
        // strict comparison below keeps the earlier filter on a tie.
        int64_t best = -2;
        uint8_t bestFilter = kFilterNone;
        bool instant = none == -1;
        for (const PngFilter f : {kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth}) {
            FilterRow(f, raw, above, 1, row.data());
            const int64_t score = RowScore(row, 8);
            instant = instant || score == -1;
            if (score > best) {
                best = score;
                bestFilter = f;
            }
        }
        // Keeps rows where the head start alone decides: with None at 3000, the best must lie from
        // 3001 to 5999. A score of -1 marks a row outside the normal comparison, so such attempts
        // are dropped.
        if (instant || best <= none || best >= 2 * none) {
            continue;
        }
        // Each depth gets a new chooser and the same two rows, so just the last constructor
        // argument can change the result.
        AdaptiveFilterChooser palette(width, 1, 8);
        EXPECT_EQ(palette.Choose(raw, above)[0], kFilterNone);
        AdaptiveFilterChooser deep(width, 1, 16);
        EXPECT_EQ(deep.Choose(raw, above)[0], bestFilter);
        // Four-bit images always take None.
        AdaptiveFilterChooser fourBit(width, 1, 4);
        EXPECT_EQ(fourBit.Choose(raw, above)[0], kFilterNone);
        return;
    }
    // Without this, a search that finds no row would pass without having checked anything.
    FAIL() << "no suitable row found";
}

}  // namespace
}  // namespace orbisk::imaging
