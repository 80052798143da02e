#include "devtools/Base64.h"

#include <sodium.h>

#include "devtools/DevToolsError.h"

namespace orbisk::devtools {

std::string DecodeBase64(std::string_view text) {
    // libsodium's helpers need it once; it may be called again from any thread.
    if (sodium_init() < 0)
        throw DevToolsError::Malformed("base64 cannot be decoded (libsodium did not start)");
    std::string bytes(text.size() / 4 * 3, '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw DevToolsError::Malformed("its base64 data is not valid");
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace orbisk::devtools
