#pragma once

#include "print/report/ReportPanel.h"

namespace orbisk::report {

// A panel that prints its items and the panels inside it.
class ReportLayoutPanel : public ReportPanel {
public:
    explicit ReportLayoutPanel(ReportObject* owner) : ReportPanel(owner) {}

    // Only a page or another layout panel can hold it.
    void SetParent(ReportContainer* parent) override;
    void PrintPanel(ReportCanvas& canvas, const ReportRect& rect, double scale) override;

    // The placement rule shared with the grid panel.
    static void CheckPanelParent(const ReportContainer* parent);
};

}  // namespace orbisk::report
