#pragma once

#include <string>
#include <string_view>

namespace orbisk::options {

// text broken into lines of at most width characters at its spaces (a longer word stands alone),
// every line after the first starting with indent spaces; without a final line break.
std::string WrapText(std::string_view text, size_t width, size_t indent, size_t firstColumn = 0);

}  // namespace orbisk::options
