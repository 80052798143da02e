#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "TempDir.h"

namespace orbisk::test {

// A file system of a few kilobytes on a fresh folder, to run out of space on purpose. Mounting
// takes root's CAP_SYS_ADMIN; without it Error() says why and the test skips.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& size) {
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("orbisk-test", folder_.Path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            error_ =
                std::string("cannot mount a small tmpfs (needs root): ") + std::strerror(errno);
        }
    }
    ~SmallTmpfs() {
        if (error_.empty()) {
            ::umount2(folder_.Path().c_str(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    const std::string& Error() const { return error_; }
    std::string File(const std::string& name) const { return folder_.File(name); }
    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    TempDir folder_;
    std::string error_;
};

}  // namespace orbisk::test
