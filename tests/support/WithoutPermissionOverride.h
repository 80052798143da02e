#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace orbisk::test {

// Root passes every permission check through CAP_DAC_OVERRIDE; while this lives, it is out of the
// effective set and the modes decide, as for any user. It stays permitted, so that it can be taken
// back. Error() says why it could not be lowered.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(saved_), std::end(saved_), std::begin(lowered));
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        if (::syscall(SYS_capset, &header_, lowered) != 0)
            error_ = std::strerror(errno);
    }
    ~WithoutPermissionOverride() {
        if (error_.empty())
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

    const std::string& Error() const { return error_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
    std::string error_;
};

}  // namespace orbisk::test
