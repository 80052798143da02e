/*
 * Splits the typed save folder at its last "/" and uses only the folder part, so that the check
 * and the message speak of the same place.
 */
#include "settings/core/SaveFolder.h"

#include "files/FolderAccess.h"
#include "files/SystemReason.h"

namespace orbisk::settings {

std::string SaveFolderOf(const std::string& folderText) {
    const auto slash = folderText.rfind('/');
    // "/a/shot" gives "/a/", and "/shot" gives "/".
    return slash == std::string::npos ? "." : folderText.substr(0, slash + 1);
}

std::optional<std::string> SaveFolderProblem(const std::string& folderText) {
    if (const int error = files::FolderWriteError(SaveFolderOf(folderText))) {
        return files::JapaneseFolderReason(error);
    }
    return std::nullopt;
}

std::string SaveFolderMessage(const std::string& folderText, const std::string& reason) {
    return "保存先のフォルダ " + SaveFolderOf(folderText) + " に保存できません。\n" + reason;
}

}  // namespace orbisk::settings
