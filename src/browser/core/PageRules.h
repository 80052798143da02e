#pragma once

#include <string_view>

namespace orbisk::browser {

// The caption the engine gives its empty page, and so the tab of a window that shows it.
inline constexpr std::string_view kBlankPage = "about:blank";

// The blank-tab test: commands that need a real page do nothing while the selected tab's caption
// is exactly "about:blank" (a page titled so counts as blank too).
inline bool IsBlankTabCaption(std::string_view caption) {
    return caption == kBlankPage;
}

// The address the Move command opens for the address box text.
inline std::string_view AddressToOpen(std::string_view boxText) {
    return boxText.empty() ? kBlankPage : boxText;
}

}  // namespace orbisk::browser
