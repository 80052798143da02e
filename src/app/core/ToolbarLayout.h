#pragma once

#include <initializer_list>

namespace orbisk::app {

// Narrowest address box: the width formula goes negative below a 275-pixel toolbar.
constexpr int kMinimumAddressBoxWidth = 60;

// Width of the address box for a toolbar width: the toolbar minus the buttons that count minus a
// fixed 100 for the rest (refresh, favorites, print-through-browser and the two separators).
inline int AddressBoxWidth(int toolbarWidth, std::initializer_list<int> countedButtonWidths) {
    int width = toolbarWidth - 100;
    for (int button : countedButtonWidths)
        width -= button;
    return width < kMinimumAddressBoxWidth ? kMinimumAddressBoxWidth : width;
}

}  // namespace orbisk::app
