#include "files/FolderAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orbisk::files {

int FolderWriteError(const std::string& folder) {
    struct stat st = {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // Making a file needs both: writing the folder and passing through it, as this process is
    // allowed to (its effective rights, not the real user's).
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

}  // namespace orbisk::files
