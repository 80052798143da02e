#pragma once

#include <string>
#include <vector>

#include "print/report/RecordingCanvas.h"
#include "print/report/ReportPrinter.h"

namespace orbisk::report {

// A printer that prints nothing: it keeps its settings and a log of the calls it received, for
// tests and for a machine without printers.
class RecordingPrinter : public ReportPrinter {
public:
    // What the printer reports; tests set them.
    std::optional<PrinterMode> deviceMode = PrinterMode{};
    std::optional<PrinterCaps> deviceCaps = PrinterCaps{7016, 0, 0};
    int pageHeight = 6816;
    std::vector<std::string> printers{"Recording"};

    // Calls received, in order: "SelectMode", "SetTitle", "BeginDoc", "NewPage", "EndDoc",
    // "Abort".
    const std::vector<std::string>& Log() const { return log_; }
    RecordingCanvas& Recording() { return canvas_; }

    std::vector<std::string> Printers() const override { return printers; }
    int PrinterIndex() const override { return 0; }
    std::optional<PrinterMode> Mode() const override { return deviceMode; }
    void SelectMode(const PrinterMode& mode) override;
    ReportCanvas& Canvas() override { return canvas_; }
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    int PageNumber() const override { return pageNumber_; }
    bool Printing() const override { return printing_; }
    std::optional<PrinterCaps> Capabilities() const override { return deviceCaps; }
    int PageHeight() const override { return pageHeight; }

private:
    RecordingCanvas canvas_;
    std::vector<std::string> log_;
    std::string title_;
    bool printing_ = false;
    int pageNumber_ = 0;
};

}  // namespace orbisk::report
