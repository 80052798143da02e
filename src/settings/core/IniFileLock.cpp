#include "settings/core/IniFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "settings/core/IniWriteError.h"

namespace orbisk::settings {

namespace {

// Beside the file a symbolic link names, so that every way to the file shares one lock.
std::string LockPath(const std::string& iniPath) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(iniPath, ec);
    return (ec ? iniPath : resolved.string()) + ".lock";
}

}  // namespace

IniFileLock::IniFileLock(const std::string& iniPath) {
    fd_ = ::open(LockPath(iniPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw IniWriteError(iniPath);
    int locked;
    do {
        locked = ::flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd_);
        throw IniWriteError(iniPath);
    }
}

IniFileLock::~IniFileLock() {
    // Closing the last descriptor of the open file releases the lock.
    ::close(fd_);
}

}  // namespace orbisk::settings
