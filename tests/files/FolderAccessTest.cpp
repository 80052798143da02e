/*
 * Checks that FolderWriteError tells, as an errno value, why a folder cannot take a file, with 0
 * when it can. The table's cases each build their folder inside a fresh TempDir, with the
 * permission override lowered so that mode bits count even for root. A read-only file system needs
 * a mount of its own, and that test is skipped where none can be made.
 */
#include "files/FolderAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "support/ReadOnlyMount.h"
#include "support/TempDir.h"
#include "support/WithoutPermissionOverride.h"

namespace orbisk::files {
namespace {

using test::TempDir;

TEST(FolderWriteError, SaysWhyAFolderCannotTakeAFile) {
    const struct {
        const char* label;
        std::function<std::string(const TempDir&)> folder;
        int error;
    } cases[] = {
        {"writable", [](const TempDir& dir) { return dir.Path().string() + "/"; }, 0},
        {"missing", [](const TempDir& dir) { return dir.File("missing/"); }, ENOENT},
        {"under a missing one", [](const TempDir& dir) { return dir.File("a/b/"); }, ENOENT},
        {"a file",
         [](const TempDir& dir) {
             test::WriteBytes(dir.File("file"), "x");
             return dir.File("file");
         },
         ENOTDIR},
        {"under a file",
         [](const TempDir& dir) {
             test::WriteBytes(dir.File("file"), "x");
             return dir.File("file/sub/");
         },
         ENOTDIR},
        {"a name too long", [](const TempDir& dir) { return dir.File(std::string(300, 'a')); },
         ENAMETOOLONG},
        {"not writable",
         [](const TempDir& dir) {
             ::mkdir(dir.File("locked").c_str(), 0555);
             // The locked folder stays empty, so removing it later needs write permission only on
             // its parent.
             return dir.File("locked/");
         },
         EACCES},
    };
    // Has to live through the whole loop; with the override in effect, root could write to the
    // 0555 folder and the EACCES case would give 0.
    const test::WithoutPermissionOverride asAnyUser;
    ASSERT_EQ(asAnyUser.Error(), "");
    for (const auto& c : cases) {
        const TempDir dir;
        const std::string folder = c.folder(dir);
        const int error = FolderWriteError(folder);
        EXPECT_EQ(error, c.error) << c.label << ": " << std::strerror(error);
    }
}

TEST(FolderWriteError, SaysAReadOnlyFileSystemIsOne) {
    const test::ReadOnlyMount mount;
    if (!mount.Error().empty())
        GTEST_SKIP() << mount.Error();
    EXPECT_EQ(FolderWriteError(mount.Path()), EROFS);
}

}  // namespace
}  // namespace orbisk::files
