#pragma once

#include <cstdint>

namespace orbisk::print {

// The template page for a paper, in layout pixels: its size and the left edge of the two
// right-hand items (page counter and date), which end at the content area's right edge.
struct SheetGeometry {
    int width = 794;
    int height = 1123;
    int rightItemLeft = 615;
    friend bool operator==(const SheetGeometry&, const SheetGeometry&) = default;
};

// Paper codes 8 A3, 9 A4, 12 JIS B4, 13 JIS B5; any other paper is laid out as A4. Any
// orientation but 1 (portrait) is landscape.
SheetGeometry PageGeometry(std::int16_t paperCode, std::int16_t orientation);

}  // namespace orbisk::print
