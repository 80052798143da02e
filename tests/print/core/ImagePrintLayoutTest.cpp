/*
 * Checks the arithmetic and the texts behind a printed sheet, with no printer involved. The
 * functions feed one another: paper and orientation give the page size, the page size gives the
 * content box, its width sets the scaled image height, and its height cuts that image into sheets
 * and rows. The expected values sit on the boundaries where rounding or division could go wrong by
 * one.
 */
#include "print/core/ImagePrintLayout.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "print/core/PageGeometry.h"
#include "print/core/PrintTexts.h"

namespace orbisk::print {
namespace {

// Expected values are width, height and the left edge of the right-hand items. That edge is always
// the width less 179, as in 794 - 179 = 615, and landscape swaps width and height.
TEST(PageGeometry, EveryPaperInBothOrientations) {
    struct Case {
        int16_t paper, orientation;
        SheetGeometry expected;
    };
    const Case cases[] = {
        {8, 1, {1123, 1587, 944}},
        {8, 2, {1587, 1123, 1408}},
        {9, 1, {794, 1123, 615}},
        {9, 2, {1123, 794, 944}},
        {12, 1, {945, 1338, 766}},
        {12, 2, {1338, 945, 1159}},
        {13, 1, {688, 971, 509}},
        {13, 2, {971, 688, 792}},
        // Letter, A5 and unknown papers are laid out as A4.
        {1, 1, {794, 1123, 615}},
        {1, 2, {1123, 794, 944}},
        {11, 1, {794, 1123, 615}},
        {0, 1, {794, 1123, 615}},
        // Only 1 is portrait.
        {8, 0, {1587, 1123, 1408}},
        {13, 3, {971, 688, 792}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
        EXPECT_EQ(PageGeometry(c.paper, c.orientation), c.expected);
    }
}

// For A4 the width is 794 - 36 - 36 = 722, the height 1123 - 72 - 17 - 16 = 1018, and the footer's
// top 1123 - 36 - 16 = 1071.
TEST(ContentArea, TemplateOnA4AndA3Landscape) {
    EXPECT_EQ(ContentArea({794, 1123, 36, 36, 36, 36, 17, 16}), (ContentBox{722, 1018, 1071}));
    EXPECT_EQ(ContentArea({1587, 1123, 36, 36, 36, 36, 17, 16}), (ContentBox{1515, 1018, 1071}));
    EXPECT_EQ(ContentArea({688, 971, 36, 36, 36, 36, 17, 16}), (ContentBox{616, 866, 919}));
}

// The result is height × content / width. A very flat image may round to 0 rows, which SheetCount
// and SliceRows below have to accept.
TEST(ScaledHeight, RoundsToNearestWithTiesToEven) {
    struct Case {
        int32_t width, height, content, expected;
    };
    const Case cases[] = {
        {1444, 3000, 722, 1500},     // ratio 0.5
        {361, 100, 722, 200},        // enlarged
        {722, 2037, 722, 2037},      // unchanged
        {3, 1, 2, 1},                // 0.667
        {4, 1, 2, 0},                // 0.5 -> 0
        {4, 3, 2, 2},                // 1.5 -> 2
        {4, 5, 2, 2},                // 2.5 -> 2
        {4, 7, 2, 4},                // 3.5 -> 4
        {1000, 1001, 722, 723},      // 722.722
        {1592, 100000, 722, 45352},  // 45351.76
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " to " << c.content);
        EXPECT_EQ(ScaledHeight(c.width, c.height, c.content), c.expected);
    }
    EXPECT_THROW(ScaledHeight(0, 10, 722), std::invalid_argument);
    EXPECT_THROW(ScaledHeight(10, 0, 722), std::invalid_argument);
    // 2,000,000,000 × 722 doesn't fit in 32 bits, so the call must throw rather than return a
    // wrapped height.
    EXPECT_THROW(ScaledHeight(1, 2'000'000'000, 722), std::length_error);
}

// Division rounds up, but zero rows still take one sheet, so that an image scaled to nothing
// prints a page.
TEST(SheetCount, CoversTheImageWithAtLeastOneSheet) {
    const int ch = 1018;
    EXPECT_EQ(SheetCount(0, ch), 1);
    EXPECT_EQ(SheetCount(1, ch), 1);
    EXPECT_EQ(SheetCount(ch, ch), 1);
    EXPECT_EQ(SheetCount(ch + 1, ch), 2);
    EXPECT_EQ(SheetCount(2 * ch, ch), 2);
    EXPECT_EQ(SheetCount(2 * ch + 1, ch), 3);
    EXPECT_EQ(SheetCount(2'000'000'000, 1), 2'000'000'000);
    EXPECT_THROW(SheetCount(10, 0), std::invalid_argument);
}

// The slice index counts from 0, unlike the sheet numbers in the page counter. The result is the
// first row and the row count: slice 1 of 1500 starts at 1018 and has 1500 - 1018 = 482.
TEST(SliceRows, FullSlicesThenTheRest) {
    EXPECT_EQ(SliceRows(0, 1500, 1018), (RowSpan{0, 1018}));
    EXPECT_EQ(SliceRows(1, 1500, 1018), (RowSpan{1018, 482}));
    EXPECT_EQ(SliceRows(1, 2036, 1018), (RowSpan{1018, 1018}));
    EXPECT_EQ(SliceRows(2, 2037, 1018), (RowSpan{2036, 1}));
    EXPECT_EQ(SliceRows(0, 0, 1018), (RowSpan{0, 0}));
}

TEST(PrintTexts, CounterDateAndJobTitle) {
    EXPECT_EQ(PageCounterText(2, 5), "Page - 2/5");
    EXPECT_EQ(PageCounterText(12, 120), "Page - 12/120");
    EXPECT_EQ(PrintDateText(2024, 1, 31), "2024/01/31");
    EXPECT_EQ(PrintDateText(987, 12, 5), "0987/12/05");
    // The text depends on the clock, so only its length is fixed: 4 + 2 + 2 digits and two
    // slashes.
    EXPECT_EQ(TodayText().size(), 10u);
    EXPECT_EQ(JobTitle("http://example.com/a?b=ページ"), "Orbisk - http://example.com/a?b=ページ");
}

// Each replaced character becomes one underscore, so "://" turns into three. A leading dot is
// replaced too, as it would hide the file on Unix, and an empty title gets a default name.
TEST(PrintTexts, PdfFileNameIsOneSafeNameInItsFolder) {
    const std::string longTitle = "a" + std::string(300, 'x');
    // A lambda repeats the character because std::string can only repeat single bytes, and this
    // one takes three in UTF-8: 100 + 60 × 3 = 280 bytes, well over the limit.
    const std::string longJapanese = std::string(100, 'x') + [] {
        std::string s;
        for (int i = 0; i < 60; ++i) {
            s += "頁";
        }
        return s;
    }();
    struct Case {
        std::string title;
        std::string name;
    } cases[] = {
        {"ページの題", "ページの題.pdf"},
        {"http://example.com/a/b?c=d", "http___example.com_a_b_c=d.pdf"},
        {"A/B: \"x\" <y> | z*?\\", "A_B_ _x_ _y_ _ z___.pdf"},
        {"tab\there\nnew", "tab_here_new.pdf"},
        {".hidden", "_hidden.pdf"},
        {"", "Orbisk.pdf"},
        {longTitle, longTitle.substr(0, 251) + ".pdf"},
        // 100 + 50 × 3 bytes fit, the 51st character would not.
        {longJapanese, longJapanese.substr(0, 250) + ".pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(PdfFileName(c.title), c.name);
        // The limit counts bytes, with the extension included: 251 + 4 = 255 for the long Latin
        // title.
        EXPECT_LE(PdfFileName(c.title).size(), kMaxFileNameBytes);
    }
}

}  // namespace
}  // namespace orbisk::print
