/*
 * Checks that the lookup of Japanese texts for the engine's menu items answers for known English
 * texts and gives an empty result for others.
 */
#include "app/core/EngineMenuJapanese.h"

#include <gtest/gtest.h>

namespace orbisk::app {
namespace {

TEST(EngineMenuJapanese, NamesTheEnginesMenuItemsAndNothingElse) {
    // Matching is exact: another letter case, a trailing space or an & mnemonic makes "Back"
    // unknown.
    const struct {
        const char* english;
        const char* japanese;  // nullptr: not one of the engine's menu items
    } cases[] = {
        {"Back", "戻る"},
        {"Paste and match style", "書式なしで貼り付け"},
        {"View page source", "ページのソースを表示"},
        {"back", nullptr},
        {"Back ", nullptr},
        {"", nullptr},
        {"&Back", nullptr},
    };
    for (const auto& c : cases) {
        const auto text = JapaneseEngineMenuText(c.english);
        if (c.japanese) {
            ASSERT_TRUE(text.has_value()) << c.english;
            EXPECT_EQ(*text, c.japanese);
        } else {
            EXPECT_FALSE(text.has_value()) << c.english;
        }
    }
}

}  // namespace
}  // namespace orbisk::app
