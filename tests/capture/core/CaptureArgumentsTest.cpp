/*
 * Turns lists of command-line words into the settings of a capture and checks the result, without
 * starting the program. Good lists are compared field by field, defaults included; bad ones must
 * end in CaptureUsageError. The usage text is searched for the phrases a user needs.
 */
#include "capture/core/CaptureArguments.h"

#include <gtest/gtest.h>

namespace orbisk::capture {
namespace {

TEST(ParseCaptureArguments, ReadsAddressOutputAndWidth) {
    const auto a = ParseCaptureArguments({"http://x/", "--output", "out.PNG"});
    EXPECT_EQ(a.address, "http://x/");
    // The upper-case extension still selects Png, while the output path keeps its spelling.
    EXPECT_EQ(a.output, "out.PNG");
    EXPECT_EQ(a.format, CaptureFormat::Png);
    EXPECT_EQ(a.width, 1024);
    // Options may stand before the address, and the dot in the folder dir.v2 must not be taken for
    // the start of the extension.
    const auto b =
        ParseCaptureArguments({"--width", "1200", "--output", "dir.v2/o.jpeg", "p.html"});
    EXPECT_EQ(b.address, "p.html");
    EXPECT_EQ(b.format, CaptureFormat::Jpeg);
    EXPECT_EQ(b.width, 1200);
    EXPECT_EQ(ParseCaptureArguments({"a", "--output", "o.bmp"}).format, CaptureFormat::Bmp);
}

TEST(ParseCaptureArguments, ReadsTimeoutAndVerbose) {
    const auto plain = ParseCaptureArguments({"a", "--output", "o.png"});
    EXPECT_EQ(plain.timeoutSeconds, 120);
    EXPECT_FALSE(plain.verbose);
    const auto a = ParseCaptureArguments({"a", "--timeout", "2", "--verbose", "--output", "o.png"});
    EXPECT_EQ(a.timeoutSeconds, 2);
    EXPECT_TRUE(a.verbose);
    EXPECT_EQ(ParseCaptureArguments({"a", "--output", "o.png", "--timeout", "0.5"}).timeoutSeconds,
              0.5);
}

TEST(ParseCaptureArguments, RefusesATimeoutThatIsNotAPositiveNumberOfSeconds) {
    // The words nan, inf and 1e9 can be read as floating-point numbers, so a successful conversion
    // is not enough: the value must also be positive, finite and below an upper bound.
    for (const char* value : {"0", "-1", "abc", "2s", "", "nan", "inf", "1e9"}) {
        SCOPED_TRACE(value);
        try {
            ParseCaptureArguments({"a", "--output", "o.png", "--timeout", value});
            ADD_FAILURE() << "accepted";
        } catch (const CaptureUsageError& e) {
            EXPECT_NE(std::string(e.what()).find("--timeout needs"), std::string::npos) << e.what();
        }
    }
}

TEST(CaptureUsage, TellsHowLongALoadMayTake) {
    const std::string usage = CaptureUsage();
    EXPECT_NE(usage.find("--timeout SECONDS"), std::string::npos) << usage;
    EXPECT_NE(usage.find("120 seconds"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--verbose"), std::string::npos) << usage;
}

TEST(ParseCaptureArguments, RefusesUsageMistakes) {
    // In dir.png/o the dot belongs to the folder, so the file has no extension to choose a format
    // by; 99 and 20001 lie outside the accepted widths.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"http://x/"},
        {"--output", "o.png"},
        {"a", "--output"},
        {"a", "--output", "o.gif"},
        {"a", "--output", "dir.png/o"},
        {"a", "b", "--output", "o.png"},
        {"a", "--output", "o.png", "--width", "99"},
        {"a", "--output", "o.png", "--width", "20001"},
        {"a", "--output", "o.png", "--width", "12x"},
        {"a", "--output", "o.png", "--quality", "5"},
        {"a", "--output", "o.png", "--timeout"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& word : args) {
            joined += word + " ";
        }
        EXPECT_THROW(ParseCaptureArguments(args), CaptureUsageError) << joined;
    }
}

}  // namespace
}  // namespace orbisk::capture
