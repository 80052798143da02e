/*
 * Checks how a typed save folder is split at its last "/" and which message explains why a capture
 * cannot be saved there.
 */
#include "settings/core/SaveFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/TempDir.h"

namespace orbisk::settings {
namespace {

// The save folder is used as typed: what follows its last "/" is glued to the file's name.
TEST(SaveFolderProblem, ChecksTheFolderTheCaptureGoesInto) {
    test::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    test::WriteBytes(dir.File("file"), "x");
    // The 300 letters exceed the 255 bytes that common Linux file systems allow for one name. An
    // empty text stands for the current folder, ".".
    const struct {
        std::string typed;
        std::string folder;
        std::optional<std::string> problem;
    } cases[] = {
        {folder, folder, std::nullopt},
        {folder + "prefix-", folder, std::nullopt},
        {folder + "missing/", folder + "missing/", "フォルダがありません"},
        {folder + "file/", folder + "file/", "フォルダではありません"},
        {folder + std::string(300, 'a') + "/", folder + std::string(300, 'a') + "/",
         "名前が長すぎます"},
        {"", ".", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveFolderOf(c.typed), c.folder) << c.typed;
        EXPECT_EQ(SaveFolderProblem(c.typed), c.problem) << c.typed;
    }
    // The root keeps its slash, since without it nothing would be left of the path.
    EXPECT_EQ(SaveFolderOf("/"), "/");
    EXPECT_EQ(SaveFolderMessage(folder + "missing/", "フォルダがありません"),
              "保存先のフォルダ " + folder + "missing/ に保存できません。\nフォルダがありません");
}

}  // namespace
}  // namespace orbisk::settings
