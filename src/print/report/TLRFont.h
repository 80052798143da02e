#pragma once

#include <string>

#include "LRTypes.h"

namespace orbisk::report {

// A font by family and point size; the point size holds on every device it is drawn on.
struct TLRFont {
    std::string name = "Noto Sans CJK JP";
    double size = 9.0;
    TLRColor color = clBlack;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TLRFont&, const TLRFont&) = default;
};

}  // namespace orbisk::report
