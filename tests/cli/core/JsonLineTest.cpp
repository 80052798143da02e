/*
 * Pins the text of the JSON lines that report on pages, from the inside out: how one string is
 * escaped, how chained calls build a line, and how a page's report is written from its fields. The
 * written and failed reports are compared whole, so a change of member order, number format or
 * spacing fails here. The last test follows the tally, which counts the same Outcome values that
 * the reports carry, up to its exit status and summary.
 */
#include "cli/core/JsonLine.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/core/PageReport.h"

namespace orbisk::cli {
namespace {

TEST(JsonString, EscapesWhatJsonAndTerminalsCannotTakeRaw) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"line\nbreak\r\ttab", "\"line\\nbreak\\r\\ttab\""},
        {std::string("nul\0bell\a esc\x1b del\x7f", 19),
         "\"nul\\u0000bell\\u0007 esc\\u001b del\\u007f\""},
        {"日本語 é €", "\"日本語 é €\""},
        // Not UTF-8: a lone continuation byte, a cut character, an overlong slash, a surrogate.
        {"a\x80z", "\"a\\ufffdz\""},
        {"\xe6\x97", "\"\\ufffd\\ufffd\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;
    }
}

TEST(JsonLine, WritesMembersInOrderOnOneLine) {
    JsonLine line;
    line.String("name", "a\"b")
        .Integer("bytes", -12)
        .Number("seconds", 1.23456)
        .Number("infinite", 1.0 / 0.0)
        .Strings("warnings", {"one", "two\n"})
        .Strings("none", {})
        .Null("error");
    // 1.23456 is rounded to three decimals, and infinity, for which JSON has no number, becomes
    // null. An empty list stays [], apart from null.
    EXPECT_EQ(line.Text(),
              "{\"name\":\"a\\\"b\",\"bytes\":-12,\"seconds\":1.235,\"infinite\":null,"
              "\"warnings\":[\"one\",\"two\\n\"],\"none\":[],\"error\":null}\n");
    EXPECT_EQ(JsonLine().Text(), "{}\n");
}

TEST(PageReport, TellsEachOutcomeWithNullForWhatDoesNotApply) {
    PageReport written;
    written.address = "http://x/a";
    written.outcome = BatchTally::Outcome::Written;
    written.file = "out/A.png";
    written.width = 1024;
    written.height = 3000;
    written.bytes = 4567;
    written.seconds = 2.5;
    written.httpStatus = 404;
    written.warnings = {"http://x/a answered with HTTP status 404 Not Found"};
    EXPECT_EQ(written.JsonText(),
              "{\"address\":\"http://x/a\",\"status\":\"written\",\"file\":\"out/A.png\","
              "\"width\":1024,\"height\":3000,\"bytes\":4567,\"seconds\":2.500,"
              "\"http_status\":404,\"warnings\":[\"http://x/a answered with HTTP status 404 Not "
              "Found\"],\"error\":null}\n");

    // The outcome is left unset, so this also requires a new report to start as failed.
    PageReport failed;
    failed.address = "http://y/";
    failed.error = "cannot load http://y/";
    EXPECT_EQ(failed.JsonText(),
              "{\"address\":\"http://y/\",\"status\":\"failed\",\"file\":null,\"width\":null,"
              "\"height\":null,\"bytes\":null,\"seconds\":0.000,\"http_status\":null,"
              "\"warnings\":[],\"error\":\"cannot load http://y/\"}\n");

    PageReport skipped;
    skipped.outcome = BatchTally::Outcome::Skipped;
    EXPECT_NE(skipped.JsonText().find("\"status\":\"skipped\""), std::string::npos);
}

TEST(BatchTally, ExitsWithThreeOnceAPageFailed) {
    BatchTally tally;
    EXPECT_EQ(tally.ExitStatus(), 0);
    tally.Count(BatchTally::Outcome::Written);
    tally.Count(BatchTally::Outcome::Skipped);
    EXPECT_EQ(tally.ExitStatus(), 0);
    tally.Count(BatchTally::Outcome::Failed);
    EXPECT_EQ(tally.ExitStatus(), 3);
    // The 4 comes from the caller, as the tally itself counts only pages that have ended.
    EXPECT_EQ(tally.Progress(4), "1 written, 1 skipped, 1 failed, 4 in progress");
    EXPECT_EQ(tally.Summary(31.54), "1 page written, 1 skipped, 1 failed in 31.5 seconds");
}

}  // namespace
}  // namespace orbisk::cli
