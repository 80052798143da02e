#pragma once

#include <cstdint>

#include "print/core/PrintSheetTemplate.h"
#include "print/core/PrinterChooser.h"

namespace orbisk::print {

// The paper source written with every paper choice. Printers here have no paper source
// setting: the value is kept in the printer's settings and has no effect.
inline constexpr std::int16_t kPaperSource = 272;

// The template's printer choice when a job begins: shows the setup dialog and, when the user
// confirms, writes the chosen paper back with the fixed paper source and sizes the template to
// the paper. Throws std::runtime_error "用紙設定ができません!!" when the printer's settings cannot
// be read.
void ChoosePrinterAndPaper(PrintSheetTemplate& page, PrinterChooser& dialog);

// Writes the paper, the fixed paper source and the orientation into the page's printer; its next
// document uses them.
void SetPrinterPaper(report::ReportPage& page, std::int16_t paperCode, bool portrait);

}  // namespace orbisk::print
