/*
 * Checks the one-line JSON report of a captured page, the UTC time stamp and the tally of a batch.
 * The report tests fill a PageReport field by field and hold the result of JsonText against a
 * parsed copy or an exact string. The tally test feeds outcomes to one BatchTally in turn and
 * reads its exit status and texts between them, so its checks depend on their order.
 */
#include "cli/core/PageReport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli/core/BatchTally.h"

namespace orbisk::cli {
namespace {

// Any text a page or an address brings stays one line of valid JSON, with no raw control
// character a terminal would act on, and reads back as it was (bytes that are not UTF-8 as
// U+FFFD).
TEST(PageReport, AnyTextStaysOneLineOfValidJson) {
    // The strings with a NUL inside are built with their length, 14 bytes, since a plain literal
    // would end at the NUL.
    const struct {
        std::string text;
        std::string readBack;
    } cases[] = {
        {"plain", "plain"},
        {"say \"hi\" \\ there", "say \"hi\" \\ there"},
        {"line\nbreak\r\ttab", "line\nbreak\r\ttab"},
        {std::string("nul\0bell\a esc\x1b", 14), std::string("nul\0bell\a esc\x1b", 14)},
        {"日本語 é €", "日本語 é €"},
        // Not UTF-8: a lone continuation byte, a cut character, an overlong slash, a surrogate.
        {"a\x80z", "a\xef\xbf\xbdz"},
        {"\xe6\x97", "\xef\xbf\xbd"},
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PageReport report;
        report.address = c.text;
        report.title = c.text;
        report.warnings = {c.text};
        const std::string line = report.JsonText();
        ASSERT_TRUE(line.ends_with('\n'));
        // Stops before the last byte, the newline that ends the line and the one control character
        // allowed. The cast matters where char is signed: a UTF-8 byte such as 0xe6 would
        // otherwise compare as negative.
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            EXPECT_GE(static_cast<unsigned char>(line[i]), 0x20) << "at " << i << ": " << line;
        }
        // With exceptions turned off, a text that does not parse gives a discarded value, which
        // the is_object check below turns into a failure that shows the line.
        const nlohmann::json read = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(read.is_object()) << line;
        EXPECT_EQ(read["address"], c.readBack);
        EXPECT_EQ(read["title"], c.readBack);
        EXPECT_EQ(read["warnings"][0], c.readBack);
    }
}

TEST(PageReport, TellsEachOutcomeWithNullForWhatDoesNotApply) {
    PageReport written;
    written.address = "http://x/a";
    // The first index is a real value and has to come out as 0, while the failed report below,
    // which sets none, gets null.
    written.index = 0;
    written.outcome = BatchTally::Outcome::Written;
    written.file = "out/A.png";
    written.width = 1024;
    written.height = 3000;
    written.bytes = 4567;
    // Comes out as 2.5, without the 0.00049 beyond the millisecond.
    written.seconds = 2.50049;
    written.started = "2027-01-04T12:00:00.000Z";
    written.httpStatus = 404;
    written.finalAddress = "http://x/b";
    written.title = "A";
    written.warnings = {"http://x/a answered with HTTP status 404 Not Found"};
    // Compares the whole text, so the order of the keys is held fixed as well as their values.
    EXPECT_EQ(written.JsonText(),
              "{\"address\":\"http://x/a\",\"index\":0,\"status\":\"written\",\"file\":\"out/"
              "A.png\",\"width\":1024,\"height\":3000,\"bytes\":4567,\"seconds\":2.5,"
              "\"started\":\"2027-01-04T12:00:00.000Z\",\"http_status\":404,"
              "\"final_address\":\"http://x/b\",\"title\":\"A\",\"warnings\":[\"http://x/a "
              "answered with HTTP status 404 Not Found\"],\"error\":null}\n");

    // Sets no outcome and still expects the status "failed", so a report counts as failed until it
    // is told otherwise.
    PageReport failed;
    failed.address = "http://y/";
    failed.error = "cannot load http://y/";
    // Infinity has no form in JSON, so the seconds are expected as null.
    failed.seconds = 1.0 / 0.0;
    EXPECT_EQ(failed.JsonText(),
              "{\"address\":\"http://y/\",\"index\":null,\"status\":\"failed\",\"file\":null,"
              "\"width\":null,\"height\":null,\"bytes\":null,\"seconds\":null,\"started\":null,"
              "\"http_status\":null,\"final_address\":null,\"title\":null,\"warnings\":[],"
              "\"error\":\"cannot load http://y/\"}\n");

    PageReport skipped;
    skipped.outcome = BatchTally::Outcome::Skipped;
    EXPECT_NE(skipped.JsonText().find("\"status\":\"skipped\""), std::string::npos);
}

TEST(PageReport, StartsAreWrittenInUtcToTheMillisecond) {
    EXPECT_EQ(Iso8601Utc(0), "1970-01-01T00:00:00.000Z");
    // 1798977600 seconds are 20821 days and 43200 seconds, which is noon on 3 January 2027; the
    // remaining 123 are the milliseconds.
    EXPECT_EQ(Iso8601Utc(1798977600123), "2027-01-03T12:00:00.123Z");
}

TEST(BatchTally, ExitsWithThreeOnceAPageFailed) {
    BatchTally tally;
    EXPECT_EQ(tally.ExitStatus(), 0);
    tally.Count(BatchTally::Outcome::Written);
    tally.Count(BatchTally::Outcome::Skipped);
    // Skipped pages do not count as failures.
    EXPECT_EQ(tally.ExitStatus(), 0);
    tally.Count(BatchTally::Outcome::Failed);
    EXPECT_EQ(tally.ExitStatus(), 3);
    // The 4 pages in progress come from the caller; the tally holds just the outcomes counted so
    // far.
    EXPECT_EQ(tally.Progress(4), "1 written, 1 skipped, 1 failed, 4 in progress");
    EXPECT_EQ(tally.Summary(31.54), "1 page written, 1 skipped, 1 failed in 31.5 seconds");
}

}  // namespace
}  // namespace orbisk::cli
