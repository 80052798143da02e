#pragma once

#include <string>

namespace orbisk::settings {

// An exclusive advisory lock (flock) on a lock file beside an INI file, held for as long as the
// object lives, so that the read, change and replacement of the file by one process is not
// interleaved with another's. The INI file itself cannot carry the lock: each write renames a
// new file over it, and a lock on the old one would no longer guard the name. The lock file is
// left in place: removing it would let two processes lock two different files.
class IniFileLock {
public:
    // Waits for the lock. Throws IniWriteError naming iniPath when the lock file cannot be made.
    explicit IniFileLock(const std::string& iniPath);
    ~IniFileLock();
    IniFileLock(const IniFileLock&) = delete;
    IniFileLock& operator=(const IniFileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace orbisk::settings
