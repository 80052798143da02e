#pragma once

#include <string>
#include <vector>

#include "TLRPrinter.h"
#include "TLRRecordingCanvas.h"

namespace orbisk::report {

// A printer that prints nothing: it keeps its settings and a log of the calls it received, for
// tests and for a machine without printers.
class TLRRecordingPrinter : public TLRPrinter {
public:
    // What the printer reports; tests set them.
    std::optional<TLRDeviceMode> deviceMode = TLRDeviceMode{};
    std::optional<TLRDeviceCaps> deviceCaps = TLRDeviceCaps{7016, 0, 0};
    int pageHeight = 6816;
    std::vector<std::string> printers{"Recording"};

    // Calls received, in order: "SelectDeviceMode", "SetTitle", "BeginDoc", "NewPage", "EndDoc",
    // "Abort".
    const std::vector<std::string>& Log() const { return log_; }
    TLRRecordingCanvas& Recording() { return canvas_; }

    std::vector<std::string> Printers() const override { return printers; }
    int PrinterIndex() const override { return 0; }
    std::optional<TLRDeviceMode> DeviceMode() const override { return deviceMode; }
    void SelectDeviceMode(const TLRDeviceMode& mode) override;
    TLRCanvas& Canvas() override { return canvas_; }
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    int PageNumber() const override { return pageNumber_; }
    bool Printing() const override { return printing_; }
    std::optional<TLRDeviceCaps> DeviceCaps() const override { return deviceCaps; }
    int PageHeight() const override { return pageHeight; }

private:
    TLRRecordingCanvas canvas_;
    std::vector<std::string> log_;
    std::string title_;
    bool printing_ = false;
    int pageNumber_ = 0;
};

}  // namespace orbisk::report
