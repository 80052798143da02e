#pragma once

#include "TLRChildPanel.h"

namespace orbisk::report {

class TLRGridPanel;

// A panel kept at a grid panel's cell size; it takes no part in printing.
class TLRSubPanel : public TLRChildPanel {
public:
    explicit TLRSubPanel(TLRComponent* owner);
    ~TLRSubPanel() override;

    // Neither a page nor a report panel can hold it.
    void SetParent(TLRWinControl* parent) override;

    TLRGridPanel* GridPanel() const { return gridPanel_; }
    // Leaves the previous grid and takes the new one's cell size at its own position.
    void SetGridPanel(TLRGridPanel* grid);

private:
    friend class TLRGridPanel;
    TLRGridPanel* gridPanel_ = nullptr;
};

}  // namespace orbisk::report
