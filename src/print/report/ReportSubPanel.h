#pragma once

#include "print/report/ReportChildPanel.h"

namespace orbisk::report {

class ReportGrid;

// A panel kept at a grid panel's cell size; it takes no part in printing.
class ReportSubPanel : public ReportChildPanel {
public:
    explicit ReportSubPanel(ReportObject* owner);
    ~ReportSubPanel() override;

    // Neither a page nor a report panel can hold it.
    void SetParent(ReportContainer* parent) override;

    ReportGrid* GridPanel() const { return gridPanel_; }
    // Leaves the previous grid and takes the new one's cell size at its own position.
    void SetGridPanel(ReportGrid* grid);

private:
    friend class ReportGrid;
    ReportGrid* gridPanel_ = nullptr;
};

}  // namespace orbisk::report
