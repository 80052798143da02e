#pragma once

#include <string>

#include "print/report/ReportTypes.h"

namespace orbisk::report {

// A font by family and point size; the point size holds on every device it is drawn on.
struct ReportFont {
    std::string name = "Noto Sans CJK JP";
    double size = 9.0;
    ReportColor color = kBlack;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

}  // namespace orbisk::report
