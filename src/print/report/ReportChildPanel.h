#pragma once

#include "print/report/ReportPanel.h"

namespace orbisk::report {

// The cell panel of a grid panel: holds the items printed in every cell and prints nothing by
// itself.
class ReportChildPanel : public ReportPanel {
public:
    explicit ReportChildPanel(ReportObject* owner) : ReportPanel(owner) {}
};

}  // namespace orbisk::report
