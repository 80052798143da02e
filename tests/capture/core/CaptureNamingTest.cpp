#include "capture/core/CaptureNaming.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbisk::capture {
namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(SanitizeTitle, ReplacesTheNineCharactersAndNothingElse) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"a/b:c?", "a_b_c_"},
        {"\\/*?\"<>|:", "_________"},
        {"plain title.html", "plain title.html"},
        {"", ""},
        // Characters whose Shift-JIS trail byte is 0x5C or 0x7C stay as they are.
        {"ソフト表示能力", "ソフト表示能力"},
        {"日本語/テスト:表", "日本語_テスト_表"},
        {"a|b<c>d*e\"f", "a_b_c_d_e_f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeTitle(c.title), c.name) << c.title;
    }
}

TEST(FixedPrefixName, AppendsDateAndTimeOnThe24HourClock) {
    EXPECT_EQ(FixedPrefixName("Orbisk", At(2024, 1, 31, 23, 59, 59)), "Orbisk20240131-235959");
    EXPECT_EQ(FixedPrefixName("", At(2026, 12, 5, 7, 3, 9)), "20261205-070309");
    EXPECT_EQ(FixedPrefixName("キャプチャ", At(2000, 2, 29, 0, 0, 0)), "キャプチャ20000229-000000");
}

TEST(OverwriteQuestion, IsThePathFollowedByTheQuestion) {
    EXPECT_EQ(OverwriteQuestion("/out/a.png"), "/out/a.pngがすでにあります。上書きしますか？");
}

TEST(NameCapture, FollowsTheNamingModes) {
    const std::tm time = At(2024, 1, 31, 23, 59, 59);
    const struct {
        const char* label;
        NamingMode mode;
        const char* title;
        std::optional<std::string> dialogAnswer;
        const char* expectedStart;  // nullptr: the dialog must not open
        const char* folder;
        const char* name;
        bool cancelled;
    } cases[] = {
        {"site", NamingMode::Site, "a/b:c?", std::nullopt, nullptr, "/out/", "a_b_c_", false},
        {"site, empty title", NamingMode::Site, "", std::nullopt, nullptr, "/out/", "", false},
        {"ask, confirmed", NamingMode::AskEachTime, "a/b", "/else/page.png", "/out/a_b", "",
         "/else/page.png", false},
        {"ask, dismissed", NamingMode::AskEachTime, "t", std::nullopt, "/out/t", "/out/", "t",
         true},
        {"ask, dismissed, empty title", NamingMode::AskEachTime, "", std::nullopt, "/out/", "/out/",
         "", true},
        {"fixed", NamingMode::FixedPrefix, "ignored", std::nullopt, nullptr, "/out/",
         "Orbisk20240131-235959", false},
        {"none", NamingMode::None, "title", std::nullopt, nullptr, "/out/", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureSettings settings{c.mode, "Orbisk", "/out/", CaptureFormat::Png};
        std::vector<std::string> starts;
        const CaptureName name =
            NameCapture(settings, c.title, time, [&](const std::string& start) {
                starts.push_back(start);
                return c.dialogAnswer;
            });
        if (c.expectedStart) {
            EXPECT_EQ(starts, std::vector<std::string>{c.expectedStart});
        } else {
            EXPECT_TRUE(starts.empty());
        }
        EXPECT_EQ(name.folder, c.folder);
        EXPECT_EQ(name.name, c.name);
        EXPECT_EQ(name.cancelled, c.cancelled);
    }
}

TEST(NameCapture, PathGluesFolderNameAndExtension) {
    const CaptureName name{"C:/out", "title", false};
    EXPECT_EQ(name.Path(CaptureFormat::Bmp), "C:/outtitle.bmp");
    EXPECT_EQ(name.Path(CaptureFormat::Jpeg), "C:/outtitle.jpg");
    EXPECT_EQ(name.Path(CaptureFormat::Png), "C:/outtitle.png");
    const CaptureName asked{"", "/else/page.png", false};
    EXPECT_EQ(asked.Path(CaptureFormat::Png), "/else/page.png.png");
}

}  // namespace
}  // namespace orbisk::capture
