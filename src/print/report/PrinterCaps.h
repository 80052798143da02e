#pragma once

namespace orbisk::report {

// Sizes of the current sheet in device pixels: the paper's full height and where the printable
// area (the canvas's origin) lies on the paper.
struct PrinterCaps {
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
};

}  // namespace orbisk::report
