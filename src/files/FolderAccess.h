#pragma once

#include <string>

namespace orbisk::files {

// Whether new files can be made in folder: 0 when they can, else the errno value that says why
// not (ENOENT: it does not exist, ENOTDIR: it is no folder, EACCES or EPERM: no permission,
// EROFS: a read-only file system).
int FolderWriteError(const std::string& folder);

}  // namespace orbisk::files
