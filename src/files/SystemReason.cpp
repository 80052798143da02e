/*
 * Maps errno values to Japanese text through a switch in which related values share one sentence.
 * The folder variant rewords two cases and hands the rest to the general function, so a new case
 * added there serves both.
 */
#include "files/SystemReason.h"

#include <cerrno>
#include <cstring>

namespace orbisk::files {

std::string JapaneseSystemReason(int error) {
    switch (error) {
        case ENOENT:
            return "フォルダまたはファイルがありません";
        case EACCES:
        case EPERM:
            return "アクセス権がありません";
        case EROFS:
            return "読み取り専用の場所です";
        case ENOSPC:
            return "ディスクの空きが足りません";
        case EDQUOT:
            return "ディスクの使用量が上限に達しています";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        case ENOTDIR:
            return "途中の名前がフォルダではありません";
        case EISDIR:
            return "同じ名前のフォルダがあります";
        case EEXIST:
            return "同じ名前のものがすでにあります";
        case ELOOP:
            return "シンボリックリンクが循環しているか、多すぎます";
        case EIO:
            return "読み書き中にエラーが起きました";
        case EFBIG:
            return "ファイルが大きすぎます";
        case ENOMEM:
            return "メモリが足りません";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎます";
        case EBUSY:
        case ETXTBSY:
            return "使用中です";
        default:
            break;
    }
    // strerrorname_np is a glibc function that returns null for a number it does not know; the
    // message then carries the number itself. EXDEV has no case above, so it arrives here and is
    // shown by name.
    if (const char* name = ::strerrorname_np(error))
        return std::string("システムのエラーです（") + name + "）";
    return "システムのエラーです（" + std::to_string(error) + "）";
}

std::string JapaneseFolderReason(int error) {
    switch (error) {
        case ENOENT:
            return "フォルダがありません";
        case ENOTDIR:
            return "フォルダではありません";
        default:
            return JapaneseSystemReason(error);
    }
}

}  // namespace orbisk::files
