/*
 * Checks how a page title, a prefix, a naming mode and a time become the path a capture is saved
 * under. SanitizeTitle, FixedPrefixName and OverwriteQuestion are checked directly; NameCapture is
 * run with a fixed time, so that names holding the date can be compared exactly. Its result goes
 * through Path, which adds the extension, and that whole file name must fit the 255 bytes a file
 * system allows. The save dialog is a callback, which the tests replace with a lambda or leave out
 * as nullptr.
 */
#include "capture/core/CaptureNaming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CalendarTime.h"

namespace orbisk::capture {
namespace {

using test::At;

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

std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Checks the byte pattern of UTF-8, to catch a name cut in the middle of a character. あ is E3 81
// 82: E3 shifted right by 4 is E, so three bytes are expected, and a name ending after E3 81 fails
// because the third is past the end.
bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80         ? 1
                              : lead >> 5 == 0x6  ? 2
                              : lead >> 4 == 0xE  ? 3
                              : lead >> 3 == 0x1E ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            // Every byte after the lead must look like 10xxxxxx; a lead byte here means the
            // character before it was cut short.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Titles are whatever a page declares; every one of them must give a visible file that the file
// system accepts, inside the save folder.
TEST(NameCapture, HostileTitlesGiveVisibleFileNamesInTheSaveFolder) {
    const std::tm time = At(2024, 1, 31, 23, 59, 59);
    // 85 characters, 255 bytes: the file system's limit before any extension.
    const std::string japanese85 = Repeated("日本語のページの題名", 8) + "とても長い";
    ASSERT_EQ(japanese85.size(), 255u);
    // The three extensions are four bytes long, so 251 bytes are left for the name: 251 ASCII
    // letters, 83 characters of three bytes (249) or 62 of four (248), because a character is kept
    // whole or dropped. In ../../etc/x the leading dots go and the slashes become underscores,
    // which leaves _.._etc_x. A title with nothing left, such as two dots, falls back to the
    // prefix with the date and time.
    const struct {
        const char* label;
        std::string title;
        std::string name;  // empty: only the rules below are checked
    } cases[] = {
        {"slash", "/", "_"},
        {"backslash", "\\", "_"},
        {"dot dot", "..", "Orbisk20240131-235959"},
        {"climbing path", "../../etc/x", "_.._etc_x"},
        {"blanks and a dot", "  .", "Orbisk20240131-235959"},
        {"hidden file", ".bashrc", "bashrc"},
        {"blank before a dot", " .profile", "profile"},
        {"control characters",
         "a\tb\nc\x01"
         "d\x1B[31me\af\x7F",
         "a_b_c_d_[31me_f_"},
        {"NUL", std::string("a\0b", 3), "a_b"},
        {"right-to-left override", "\u202Egnp.exe", "_gnp.exe"},
        {"every bidirectional embedding, override and isolate",
         "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j", "a_b_c_d_e_f_g_h_i_j"},
        {"characters next to them stay", "a\u202Fb\u2065c\u206Ad", "a\u202Fb\u2065c\u206Ad"},
        {"10,000 ASCII characters", std::string(10000, 'x'), std::string(251, 'x')},
        {"10,000 Japanese characters", Repeated("あ", 10000), Repeated("あ", 83)},
        {"85 Japanese characters", japanese85, japanese85.substr(0, 249)},
        {"four-byte characters", Repeated("😀", 100), Repeated("😀", 62)},
        {"mixed", Repeated("a/あ", 1000), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const CaptureFormat format :
             {CaptureFormat::Png, CaptureFormat::Bmp, CaptureFormat::Jpeg}) {
            const CaptureSettings settings{NamingMode::Site, "Orbisk", "/save/", format};
            const CaptureName name = NameCapture(settings, c.title, time, nullptr);
            const std::string path = name.Path(format);
            const std::string fileName = std::filesystem::path(path).filename().string();
            if (!c.name.empty()) {
                EXPECT_EQ(name.name, c.name);
            }
            EXPECT_FALSE(name.name.empty());
            // A slash surviving from the title would make the parent a deeper or a different
            // folder.
            EXPECT_EQ(std::filesystem::path(path).parent_path(), "/save");
            EXPECT_EQ(fileName.find('/'), std::string::npos) << fileName;
            EXPECT_EQ(fileName.find('\0'), std::string::npos);
            EXPECT_NE(fileName.front(), '.') << fileName;
            EXPECT_LE(fileName.size(), 255u) << fileName;
            EXPECT_TRUE(IsValidUtf8(fileName)) << fileName;
        }
    }
}

TEST(NameCapture, LongNamesKeepTheirDateAndTimeAndLeaveRoomForTheExtension) {
    const std::tm time = At(2024, 1, 31, 23, 59, 59);
    // The date and time take 15 bytes and .png four, so 236 of the 255 remain for the prefix, or
    // 78 characters of three bytes (234). The prefix is what gets cut, since a shortened time
    // would no longer tell captures apart. The clipboard has no extension and leaves the full 255.
    const struct {
        const char* label;
        NamingMode mode;
        std::string prefix;
        std::string title;
        CaptureFormat format;
        std::string name;
    } cases[] = {
        {"long prefix", NamingMode::FixedPrefix, std::string(300, 'p'), "", CaptureFormat::Png,
         std::string(236, 'p') + "20240131-235959"},
        {"hidden prefix", NamingMode::FixedPrefix, ".cap", "", CaptureFormat::Bmp,
         "cap20240131-235959"},
        {"dots only prefix", NamingMode::FixedPrefix, "..", "", CaptureFormat::Bmp,
         "20240131-235959"},
        {"title of dots, long prefix", NamingMode::Site, Repeated("あ", 100), "...",
         CaptureFormat::Jpeg, Repeated("あ", 78) + "20240131-235959"},
        {"clipboard takes no extension", NamingMode::Site, "Orbisk", std::string(300, 't'),
         CaptureFormat::Clipboard, std::string(255, 't')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CaptureSettings settings{c.mode, c.prefix, "/save/", c.format};
        const CaptureName name = NameCapture(settings, c.title, time, nullptr);
        EXPECT_EQ(name.name, c.name);
    }
}

TEST(NameCapture, TheSaveDialogStartsAtAVisibleNameThatFits) {
    const CaptureSettings settings{NamingMode::AskEachTime, "Orbisk", "/save/", CaptureFormat::Png};
    std::string start;
    // The dialog is offered folder and name without the extension, yet the name is already cut to
    // leave room for it: the underscore and 250 letters make 251 bytes.
    NameCapture(settings, "../" + std::string(400, 'z'), At(2024, 1, 31, 23, 59, 59),
                [&](const std::string& offered) -> std::optional<std::string> {
                    start = offered;
                    return std::nullopt;
                });
    EXPECT_EQ(start, "/save/_" + std::string(250, 'z'));
}

TEST(FixedPrefixName, AppendsDateAndTimeOnThe24HourClock) {
    EXPECT_EQ(FixedPrefixName("Orbisk", At(2024, 1, 31, 23, 59, 59)), "Orbisk20240131-235959");
    // The fields are padded with zeros, so 7:03:09 gives 070309 and names with one prefix sort by
    // time.
    EXPECT_EQ(FixedPrefixName("", At(2026, 12, 5, 7, 3, 9)), "20261205-070309");
    EXPECT_EQ(FixedPrefixName("キャプチャ", At(2000, 2, 29, 0, 0, 0)), "キャプチャ20000229-000000");
}

TEST(OverwriteQuestion, IsThePathFollowedByTheQuestion) {
    EXPECT_EQ(OverwriteQuestion("/out/a.png"), "/out/a.pngがすでにあります。上書きしますか？");
}

TEST(NameCapture, FollowsTheNamingModes) {
    const std::tm time = At(2024, 1, 31, 23, 59, 59);
    // A confirmed dialog gives back a whole path, which goes into name while folder is emptied; a
    // dismissed one keeps the offered folder and name and sets cancelled. An empty title stays an
    // empty name in Site mode, unlike a title of dots, which falls back to the prefix.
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
                // Collecting the starts shows both that the dialog opened and that it opened just
                // once.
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
    // Path joins its parts without a separator, so the folder has to end with a slash; C:/out and
    // title run together as C:/outtitle. The extension is added even to a name that already has
    // one.
    const CaptureName name{"C:/out", "title", false};
    EXPECT_EQ(name.Path(CaptureFormat::Bmp), "C:/outtitle.bmp");
    EXPECT_EQ(name.Path(CaptureFormat::Jpeg), "C:/outtitle.jpg");
    EXPECT_EQ(name.Path(CaptureFormat::Png), "C:/outtitle.png");
    const CaptureName asked{"", "/else/page.png", false};
    EXPECT_EQ(asked.Path(CaptureFormat::Png), "/else/page.png.png");
}

}  // namespace
}  // namespace orbisk::capture
