/*
 * Checks the Japanese wording given for errno values, once for paths in general and once for
 * folders.
 */
#include "files/SystemReason.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orbisk::files {
namespace {

TEST(JapaneseSystemReason, SaysEachCommonFailureInJapanese) {
    // The two wordings differ only for ENOENT and ENOTDIR, where the folder version can say
    // outright that the folder is missing or is not one.
    const struct {
        int error;
        const char* reason;
        const char* folderReason;
    } cases[] = {
        {ENOENT, "フォルダまたはファイルがありません", "フォルダがありません"},
        {EACCES, "アクセス権がありません", "アクセス権がありません"},
        {EPERM, "アクセス権がありません", "アクセス権がありません"},
        {EROFS, "読み取り専用の場所です", "読み取り専用の場所です"},
        {ENOSPC, "ディスクの空きが足りません", "ディスクの空きが足りません"},
        {EDQUOT, "ディスクの使用量が上限に達しています", "ディスクの使用量が上限に達しています"},
        {ENAMETOOLONG, "名前が長すぎます", "名前が長すぎます"},
        {ENOTDIR, "途中の名前がフォルダではありません", "フォルダではありません"},
        {EISDIR, "同じ名前のフォルダがあります", "同じ名前のフォルダがあります"},
        {ELOOP, "シンボリックリンクが循環しているか、多すぎます",
         "シンボリックリンクが循環しているか、多すぎます"},
        {EIO, "読み書き中にエラーが起きました", "読み書き中にエラーが起きました"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JapaneseSystemReason(c.error), c.reason) << c.error;
        EXPECT_EQ(JapaneseFolderReason(c.error), c.folderReason) << c.error;
    }
}

TEST(JapaneseSystemReason, NamesAnyOtherBySymbol) {
    // An error without a wording of its own falls back to a general sentence with its symbol in
    // brackets. 123456 has no symbol either, so the number itself is shown.
    EXPECT_EQ(JapaneseSystemReason(EXDEV), "システムのエラーです（EXDEV）");
    EXPECT_EQ(JapaneseSystemReason(123456), "システムのエラーです（123456）");
}

}  // namespace
}  // namespace orbisk::files
