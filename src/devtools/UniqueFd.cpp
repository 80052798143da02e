#include "devtools/UniqueFd.h"

#include <unistd.h>

namespace orbisk::devtools {

void UniqueFd::Reset() {
    if (fd_ >= 0) {
        // Linux frees the descriptor even when close reports EINTR: closing again could close
        // another thread's new descriptor.
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace orbisk::devtools
