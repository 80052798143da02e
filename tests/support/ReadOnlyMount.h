#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "TempDir.h"

namespace orbisk::test {

// An empty read-only file system on a fresh folder. Mounting takes root's CAP_SYS_ADMIN; without
// it Error() says why and the test skips.
class ReadOnlyMount {
public:
    ReadOnlyMount() {
        if (::mount("orbisk-test", folder_.Path().c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0)
            error_ =
                std::string("cannot mount a read-only tmpfs (needs root): ") + std::strerror(errno);
    }
    ~ReadOnlyMount() {
        if (error_.empty())
            ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    const std::string& Error() const { return error_; }
    std::string Path() const { return folder_.Path().string(); }

private:
    TempDir folder_;
    std::string error_;
};

}  // namespace orbisk::test
