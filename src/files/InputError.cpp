/*
 * Builds both kinds of input error through the private constructor, with 0 in the fields that do
 * not apply and limits worded by SizeText.
 */
#include "files/InputError.h"

#include <cstring>

namespace orbisk::files {

InputError InputError::Unreadable(int error) {
    return InputError(Kind::Unreadable, error, 0, 0, std::strerror(error));
}

InputError InputError::TooLarge(size_t limit, size_t line) {
    const std::string what =
        line == 0 ? "larger than " + SizeText(limit)
                  : "line " + std::to_string(line) + " is longer than " + SizeText(limit);
    return InputError(Kind::TooLarge, 0, limit, line, what);
}

std::string InputError::SizeText(size_t bytes) {
    constexpr size_t kKiB = 1024;
    constexpr size_t kMiB = kKiB * kKiB;
    // A larger unit is used for exact multiples only, so no limit is rounded: 2048 gives "2 KiB",
    // 1536 stays "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    if (bytes >= kKiB && bytes % kKiB == 0) {
        return std::to_string(bytes / kKiB) + " KiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace orbisk::files
