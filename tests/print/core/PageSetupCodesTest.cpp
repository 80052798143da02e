/*
 * Expands header and footer codes with fixed field values and compares the left, centre and right
 * parts.
 */
#include "print/core/PageSetupCodes.h"

#include <gtest/gtest.h>

namespace orbisk::print {
namespace {

// A single &b moves the rest to the right; a second one makes the middle part the centre. Unknown
// codes and a lone final & vanish.
TEST(ExpandPageSetupCodes, HeaderAndFooterOfTheBrowserWindows) {
    PageSetupFields f;
    f.title = "題名 & more";
    // The "&b" in this address must stay text: inserted values aren't expanded again.
    f.address = "http://example.com/?a=1&b=2";
    f.shortDate = "2026/12/14";
    f.longDate = "2026年12月14日";
    f.time = "9:05:00 AM";
    f.time24 = "09:05:00";
    f.page = 2;
    f.total = 5;
    struct Case {
        const char* codes;
        HeaderLine expected;
    };
    const Case cases[] = {
        {"&w&b&p/&P ページ", {"題名 & more", "", "2/5 ページ"}},
        {"&u&b&d", {"http://example.com/?a=1&b=2", "", "2026/12/14"}},
        {"&D &t &T", {"2026年12月14日 9:05:00 AM 09:05:00", "", ""}},
        {"&b&bright", {"", "", "right"}},
        {"L&bC&bR", {"L", "C", "R"}},
        {"a&&b &x&", {"a&b ", "", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        EXPECT_EQ(ExpandPageSetupCodes(c.codes, f), c.expected);
    }
}

}  // namespace
}  // namespace orbisk::print
