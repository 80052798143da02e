#pragma once

#include "print/report/ReportContainer.h"

namespace orbisk::report {

// The top-level window a page template lives on: it owns the template's parts and gives them
// its font.
class ReportForm : public ReportContainer {
public:
    explicit ReportForm(ReportObject* owner = nullptr) : ReportContainer(owner) {
        SetParentFont(false);
    }

    bool Showing() const override { return Visible() && shown_; }
    void Show() { shown_ = true; }
    void Hide() { shown_ = false; }

private:
    bool shown_ = false;
};

}  // namespace orbisk::report
