#pragma once

#include <cstddef>
#include <string_view>

namespace orbisk::cli {

// The length of the valid UTF-8 character at text[i], or 0 when the byte there starts none
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t Utf8Length(std::string_view text, size_t i);

}  // namespace orbisk::cli
