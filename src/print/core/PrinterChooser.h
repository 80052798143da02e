#pragma once

namespace orbisk::print {

// The printer setup dialog a print job opens with: the user picks the printer, the paper and
// the orientation, which become the printer's current ones on confirming.
class PrinterChooser {
public:
    virtual ~PrinterChooser() = default;
    // True when the user confirmed; cancelling changes nothing.
    virtual bool Choose() = 0;
};

}  // namespace orbisk::print
