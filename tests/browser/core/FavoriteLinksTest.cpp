/*
 * Checks two functions against tables: one maps a favorites caption to a picture index and a
 * has-children mark, the other turns a shortcut file into a caption and URL, or into nothing. The
 * first needs only the caption. The second reads real files, so each row is written to a temporary
 * directory before it is read back.
 */
#include "browser/core/FavoriteLinks.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orbisk::browser {
namespace {

using test::TempDir;
using test::WriteBytes;

TEST(FavoritesNodePicture, ChosenByCaptionInOrder) {
    // Case matters, and お気に入り must be the whole caption: "Links" gives 5 but "links" falls to 6,
    // as does お気に入りの整理, which only begins with that word.
    const struct {
        const char* caption;
        int index;
        bool markHasChildren;
    } cases[] = {
        {"メニュー", 2, false},         {"お気に入り", 8, false},        {"Links", 5, true},
        {"My Links", 5, true},          {"Imported from Edge", 5, true}, {"links", 6, false},
        {"お気に入りの整理", 6, false}, {"ニュース", 6, false},          {"", 6, false},
    };
    for (const auto& c : cases) {
        const NodePicture picture = FavoritesNodePicture(c.caption);
        EXPECT_EQ(picture.index, c.index) << c.caption;
        EXPECT_EQ(picture.markHasChildren, c.markHasChildren) << c.caption;
    }
}

TEST(ReadFavoriteLink, ReadsShortcutsAndSkipsBrokenOnes) {
    const TempDir dir;
    const struct {
        const char* file;
        // A std::string because the Binary.url row starts with a NUL byte, which would end a C
        // string at once.
        std::string contents;
        bool readable;
        // For .url rows this is the file name without its extension; Desk.desktop takes its Name
        // key instead, "Docs".
        const char* caption;
        const char* url;
    } cases[] = {
        {"Example.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n", true, "Example",
         "http://example.com/"},
        {"Case.URL", "[internetshortcut]\r\nurl = https://a.test/x?y=1 \r\n", true, "Case",
         "https://a.test/x?y=1"},
        {"日本語.url", "[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nURL=file:///tmp/a.html\r\n",
         true, "日本語", "file:///tmp/a.html"},
        {"ShiftJis.url", "[InternetShortcut]\r\nURL=http://b.test/\x93\xfa\r\n", true, "ShiftJis",
         "http://b.test/日"},
        {"Desk.desktop", "[Desktop Entry]\nType=Link\nName=Docs\nURL=https://docs.test/\n", true,
         "Docs", "https://docs.test/"},
        {"NoUrl.url", "[InternetShortcut]\r\nIconIndex=0\r\n", false, "", ""},
        {"Empty.url", "", false, "", ""},
        {"Malformed.url", "[InternetShortcut]\r\nURL=not a url\r\n", false, "", ""},
        {"NoScheme.url", "[InternetShortcut]\r\nURL=example.com\r\n", false, "", ""},
        {"Binary.url", std::string("\0\xff\xfe[", 4), false, "", ""},
        {"App.desktop", "[Desktop Entry]\nType=Application\nExec=ls\nURL=http://x.test/\n", false,
         "", ""},
        {"notes.txt", "[InternetShortcut]\r\nURL=http://x.test/\r\n", false, "", ""},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File(c.file), c.contents);
        const auto link = ReadFavoriteLink(dir.File(c.file));
        // Ends the test on a mismatch, so the comparisons below run only for rows meant to be
        // readable.
        ASSERT_EQ(link.has_value(), c.readable) << c.file;
        if (!link)
            continue;
        EXPECT_EQ(link->caption, c.caption) << c.file;
        EXPECT_EQ(link->url, c.url) << c.file;
    }
}

}  // namespace
}  // namespace orbisk::browser
