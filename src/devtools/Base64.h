#pragma once

#include <string>
#include <string_view>

namespace orbisk::devtools {

// The bytes that standard base64 text (RFC 4648, with padding, no line breaks) stands for, as
// the protocol sends pictures. Throws DevToolsError (Malformed) for anything else.
std::string DecodeBase64(std::string_view text);

}  // namespace orbisk::devtools
