#pragma once

#include <cstdint>

namespace orbisk::report {

// The printer settings a page writes when a job opens, in the codes the printer choice uses:
// paper codes 8 A3, 9 A4, 11 A5, 12 B4 (JIS), 13 B5 (JIS); orientation 1 portrait, 2 landscape.
struct PrinterMode {
    std::int16_t paperSize = 9;
    std::int16_t orientation = 1;
    std::int16_t defaultSource = 0;
    friend bool operator==(const PrinterMode&, const PrinterMode&) = default;
};

}  // namespace orbisk::report
