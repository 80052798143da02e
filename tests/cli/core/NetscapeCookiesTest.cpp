/*
 * Checks how cookie files in the Netscape format are read: seven fields to a line, separated by
 * tabs. The first test reads single lines and compares the whole cookie, the second mixes good and
 * bad lines in one file, and the last gives no text at all. A bad line does not stop the reading;
 * its number goes into skippedLines and the lines after it are still read.
 */
#include "cli/core/NetscapeCookies.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orbisk::cli {
namespace {

// Reads from a string stream, so that the tests need no file on disk.
NetscapeCookieFile Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseNetscapeCookies(in);
}

TEST(ParseNetscapeCookies, ReadsEachLineAsCurlAndBrowserExportsWriteIt) {
    const struct {
        const char* label;
        std::string line;
        // The members do not follow the columns one for one: the fifth, httpOnly, has no column
        // and comes from the #HttpOnly_ prefix. The leading dot of a domain is dropped, as the
        // second member already tells whether subdomains are included.
        NetscapeCookie cookie;
    } cases[] = {
        {"a cookie for the domain and its subdomains",
         ".example.com\tTRUE\t/\tFALSE\t1900000000\tsid\tabc123",
         {"example.com", true, "/", false, false, 1900000000, "sid", "abc123"}},
        {"the host alone, secure, under a path",
         "shop.example.com\tFALSE\t/cart\tTRUE\t0\tbasket\t3 items",
         {"shop.example.com", false, "/cart", true, false, 0, "basket", "3 items"}},
        {"hidden from scripts",
         "#HttpOnly_.example.com\tTRUE\t/\tTRUE\t0\ttoken\tx=y;z",
         {"example.com", true, "/", true, true, 0, "token", "x=y;z"}},
        {"flags in lower case and an empty value, as curl writes one without a value",
         "127.0.0.1\tfalse\t/\ttrue\t0\tempty",
         {"127.0.0.1", false, "/", true, false, 0, "empty", ""}},
        {"the domain in capitals, a Windows line end",
         "Example.COM\tFALSE\t/\tFALSE\t0\tn\tv\r",
         {"example.com", false, "/", false, false, 0, "n", "v"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const NetscapeCookieFile file = Parse(c.line + "\n");
        // Asserted, since front() on an empty vector is undefined.
        ASSERT_EQ(file.cookies.size(), 1u);
        EXPECT_EQ(file.cookies.front(), c.cookie);
        EXPECT_TRUE(file.skippedLines.empty());
    }
}

TEST(ParseNetscapeCookies, SkipsCommentsAndBlankLinesAndNamesTheLinesThatHoldNoCookie) {
    const NetscapeCookieFile file = Parse(
        "# Netscape HTTP Cookie File\n"                       // 1
        "# https://curl.se/docs/http-cookies.html\n"          // 2
        "\n"                                                  // 3
        "   \t \n"                                            // 4
        "a.example\tFALSE\t/\tFALSE\t0\tone\t1\n"             // 5
        "a.example FALSE / FALSE 0 spaces 2\n"                // 6: spaces, not tabs
        "a.example\tFALSE\t/\tFALSE\t0\n"                     // 7: no name
        "a.example\tMAYBE\t/\tFALSE\t0\tflag\t3\n"            // 8
        "a.example\tFALSE\t/\tFALSE\tsoon\texpiry\t4\n"       // 9
        "a.example\tFALSE\t/\tFALSE\t-5\tpast\t5\n"           // 10
        "a.example\tFALSE\tpath\tFALSE\t0\tnoslash\t6\n"      // 11
        "\tFALSE\t/\tFALSE\t0\tnodomain\t7\n"                 // 12
        "a.example\tFALSE\t/\tFALSE\t0\tn\tv\textra\n"        // 13
        "http://a.example\tFALSE\t/\tFALSE\t0\taddress\t8\n"  // 14
        "#HttpOnly_b.example\tFALSE\t/\tFALSE\t0\ttwo\t2");   // 15, without a line end
    ASSERT_EQ(file.cookies.size(), 2u);
    EXPECT_EQ(file.cookies[0].name, "one");
    EXPECT_EQ(file.cookies[1].name, "two");
    EXPECT_TRUE(file.cookies[1].httpOnly);
    EXPECT_EQ(file.skippedLines, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(ParseNetscapeCookies, AnEmptyFileHasNoCookies) {
    const NetscapeCookieFile file = Parse("");
    EXPECT_TRUE(file.cookies.empty());
    EXPECT_TRUE(file.skippedLines.empty());
}

}  // namespace
}  // namespace orbisk::cli
