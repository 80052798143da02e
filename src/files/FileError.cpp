/*
 * Falls back on the errno value's wording when no Japanese reason was given.
 */
#include "files/FileError.h"

#include "files/SystemReason.h"

namespace orbisk::files {

std::string FileError::JapaneseReason() const {
    return japaneseReason_.empty() ? JapaneseSystemReason(error_) : japaneseReason_;
}

}  // namespace orbisk::files
