#pragma once

#include "TCustomLRPanel.h"

namespace orbisk::report {

// The cell panel of a grid panel: holds the items printed in every cell and prints nothing by
// itself.
class TLRChildPanel : public TCustomLRPanel {
public:
    explicit TLRChildPanel(TLRComponent* owner) : TCustomLRPanel(owner) {}
};

}  // namespace orbisk::report
