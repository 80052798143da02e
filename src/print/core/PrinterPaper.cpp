#include "PrinterPaper.h"

#include <stdexcept>

#include "PageGeometry.h"
#include "TLRPrinter.h"

namespace orbisk::print {

namespace {

report::TLRDeviceMode CurrentDeviceMode(report::TLightRep& page) {
    const std::optional<report::TLRDeviceMode> mode = page.Printer().DeviceMode();
    if (!mode) {
        throw std::runtime_error("用紙設定ができません!!");
    }
    return *mode;
}

}  // namespace

void SetPrinterPaper(report::TLightRep& page, std::int16_t paperCode, bool portrait) {
    report::TLRDeviceMode mode = CurrentDeviceMode(page);
    mode.paperSize = paperCode;
    mode.defaultSource = kPaperSource;
    mode.orientation = portrait ? 1 : 2;
    page.Printer().SelectDeviceMode(mode);
}

void LightRep1SetPrinter(TPrintTemplate& t, TPrinterSetupDialog& dialog) {
    if (!dialog.Execute()) {
        return;
    }
    const report::TLRDeviceMode chosen = CurrentDeviceMode(t.LightRep1);
    SetPrinterPaper(t.LightRep1, chosen.paperSize, chosen.orientation == 1);
    const TPageGeometry g = PageGeometry(chosen.paperSize, chosen.orientation);
    t.LightRep1.SetWidth(g.width);
    t.LightRep1.SetHeight(g.height);
    t.LRItem3.SetLeft(g.rightItemLeft);
    t.LRItem4.SetLeft(g.rightItemLeft);
}

}  // namespace orbisk::print
