/*
 * Carries a confirmed paper choice from the printer into the print template. The mode is read back
 * from the printer, written again with the fixed paper source, and turned into a geometry that
 * sets the page size and the left edge of the counter and the date.
 */
#include "print/core/PrinterPaper.h"

#include <stdexcept>

#include "print/core/PageGeometry.h"
#include "print/report/ReportPrinter.h"

namespace orbisk::print {

namespace {

report::PrinterMode CurrentPrinterMode(report::ReportPage& page) {
    const std::optional<report::PrinterMode> mode = page.Printer().Mode();
    if (!mode) {
        throw std::runtime_error("用紙設定ができません!!");
    }
    return *mode;
}

}  // namespace

void SetPrinterPaper(report::ReportPage& page, std::int16_t paperCode, bool portrait) {
    report::PrinterMode mode = CurrentPrinterMode(page);
    mode.paperSize = paperCode;
    mode.defaultSource = kPaperSource;
    // An orientation other than 1 reaches this point as false from ChoosePrinterAndPaper and is
    // written as 2.
    mode.orientation = portrait ? 1 : 2;
    page.Printer().SelectMode(mode);
}

void ChoosePrinterAndPaper(PrintSheetTemplate& t, PrinterChooser& dialog) {
    if (!dialog.Choose()) {
        return;
    }
    const report::PrinterMode chosen = CurrentPrinterMode(t.page);
    SetPrinterPaper(t.page, chosen.paperSize, chosen.orientation == 1);
    const SheetGeometry g = PageGeometry(chosen.paperSize, chosen.orientation);
    t.page.SetWidth(g.width);
    t.page.SetHeight(g.height);
    t.pageCounter.SetLeft(g.rightItemLeft);
    t.printDate.SetLeft(g.rightItemLeft);
}

}  // namespace orbisk::print
