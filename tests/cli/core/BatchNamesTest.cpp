/*
 * Checks the names given to the files of a batch. BatchCaptureName makes a stem from a prefix,
 * title, address or time, and UniqueCaptureNames turns a stem into a file name that no other
 * capture holds and that a callback does not report as taken. Hold and Release belong together: a
 * finished file has to be on disk before its name is released, or the name would be free in
 * between.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "capture/core/CaptureNaming.h"
#include "cli/core/UniqueCaptureNames.h"
#include "support/CalendarTime.h"
#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

using test::At;

TEST(BatchCaptureName, NamesByTitleOrPrefixNeverOutsideTheFolder) {
    const std::tm time = At(2026, 12, 14, 9, 5, 7);
    // Separators become underscores and leading dots are dropped, so ../../etc/passwd turns into
    // _.._etc_passwd. The title .. leaves nothing and falls back to the time, while an empty title
    // takes the address. A prefix that is set but empty still counts as a prefix and gives the
    // time alone.
    const struct {
        std::optional<std::string> prefix;
        const char* title;
        const char* address;
        const char* name;
    } cases[] = {
        {std::nullopt, "Front page: news", "http://x/", "Front page_ news"},
        {std::nullopt, "../../etc/passwd", "http://x/", "_.._etc_passwd"},
        {std::nullopt, "..", "http://x/", "20261214-090507"},
        {std::nullopt, "", "http://x/a?b", "http___x_a_b"},
        {std::string("daily-"), "ignored", "http://x/", "daily-20261214-090507"},
        {std::string("../up/"), "ignored", "http://x/", "_up_20261214-090507"},
        {std::string(""), "ignored", "http://x/", "20261214-090507"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capture::BatchCaptureName(c.prefix, c.title, c.address, time,
                                            capture::CaptureFormat::Png),
                  c.name)
            << c.title << " " << c.prefix.value_or("(title)");
    }
}

TEST(UniqueCaptureNames, NumbersANameTakenOnDiskOrHeldByAnotherCapture) {
    std::set<std::string> onDisk = {"Home.png", "Home (2).png"};
    UniqueCaptureNames names(capture::CaptureFormat::Png, [&](const std::string& fileName) {
        return onDisk.contains(fileName);
    });
    EXPECT_EQ(names.Hold("News"), "News.png");
    EXPECT_EQ(names.Hold("News"), "News (2).png");
    EXPECT_EQ(names.Hold("Home"), "Home (3).png");
    names.Release("News.png");
    EXPECT_EQ(names.Hold("News"), "News.png");
    // Written, a file is on disk; released, its name stays taken there.
    onDisk.insert("News (2).png");
    names.Release("News (2).png");
    // The first name is held again and number 2 is on disk, so 3 is the lowest number left.
    EXPECT_EQ(names.Hold("News"), "News (3).png");
}

// A link in the folder, planted there by someone else, would send the file where it leads.
TEST(UniqueCaptureNames, InAFolderALinkTakesItsNameWhereverItLeads) {
    const test::TempDir dir;
    test::WriteBytes(dir.File("Plain.png"), "png");
    std::filesystem::create_directory(dir.File("elsewhere"));
    test::WriteBytes(dir.File("elsewhere/victim.png"), "png");
    std::filesystem::create_symlink(dir.File("elsewhere/victim.png"), dir.File("Victim.png"));
    // The target does not exist, so a check that follows links would call this name free.
    std::filesystem::create_symlink(dir.File("elsewhere/none.png"), dir.File("Dangling.png"));
    UniqueCaptureNames names(capture::CaptureFormat::Png,
                             UniqueCaptureNames::InFolder(dir.Path().string() + "/"));
    for (const char* name : {"Plain", "Victim", "Dangling"}) {
        EXPECT_EQ(names.Hold(name), name + std::string(" (2).png"));
    }
    EXPECT_EQ(names.Hold("Free"), "Free.png");
}

TEST(UniqueCaptureNames, KeepsTheNumberWithinTheLongestFileName) {
    const std::string longest(251, 'a');  // with ".bmp", 255 bytes
    const std::string japanese = std::string(3, 'b') + [] {
        std::string text;
        for (int i = 0; i < 84; ++i) {
            text += "表";  // 3 bytes each: 255 bytes in all
        }
        return text;
    }();
    // Both stems are taken at full length, which forces a number. The ending leaves 251 bytes for
    // a stem, and 3 + 3 * 82 = 249 is the longest cut of the second title between characters. The
    // number takes 4 bytes more and leaves 247.
    std::set<std::string> onDisk = {longest + ".bmp", japanese.substr(0, 249) + ".bmp"};
    UniqueCaptureNames names(capture::CaptureFormat::Bmp, [&](const std::string& fileName) {
        return onDisk.contains(fileName);
    });
    const std::string numbered = names.Hold(longest);
    EXPECT_EQ(numbered, std::string(247, 'a') + " (2).bmp");
    EXPECT_LE(numbered.size(), capture::kMaxFileNameBytes);
    const std::string cut = names.Hold(japanese);
    // Cut between two characters: 3 + 3 * 81 bytes of the title, then the number.
    EXPECT_EQ(cut, japanese.substr(0, 246) + " (2).bmp");
}

}  // namespace
}  // namespace orbisk::cli
