#pragma once

#include <optional>
#include <string_view>

namespace orbisk::app {

// The browser engine names the items of a page's context menu in English, and Debian ships no
// Japanese catalogue for them; these are their Japanese names, by the engine's English text.
std::optional<std::string_view> JapaneseEngineMenuText(std::string_view english);

}  // namespace orbisk::app
