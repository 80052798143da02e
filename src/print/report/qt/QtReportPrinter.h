#pragma once

#include <QPainter>
#include <QPrinter>

#include "PainterCanvas.h"
#include "ReportPrinter.h"

namespace orbisk::report {

// The report printer over QPrinter: a CUPS printer, or a PDF file when an output file is set.
class QtReportPrinter : public ReportPrinter {
public:
    QtReportPrinter();
    ~QtReportPrinter() override;

    // The underlying printer, for the print dialogs and for choosing a PDF file.
    QPrinter& Device() { return printer_; }

    std::vector<std::string> Printers() const override;
    int PrinterIndex() const override;
    // Paper codes 8 A3, 9 A4, 11 A5, 12 JIS B4, 13 JIS B5, 1 Letter, 5 Legal; 0 for any other
    // paper; nothing when the printer is not (or no longer) available. Selecting an unknown code
    // keeps the current paper. The paper source is kept but has no effect.
    std::optional<PrinterMode> Mode() const override;
    void SelectMode(const PrinterMode& mode) override;

    ReportCanvas& Canvas() override { return canvas_; }
    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    // Throws std::runtime_error with a message for the user when printing cannot start.
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    // Qt's PDF and CUPS engines cannot take a job back: the document is ended, and a PDF file
    // being written is removed.
    void Abort() override;
    int PageNumber() const override { return pageNumber_; }
    bool Printing() const override { return painter_.isActive(); }
    std::optional<PrinterCaps> Capabilities() const override;
    int PageHeight() const override;

private:
    // Why the printer or its file would not start, as the user reads it.
    QString StartFailure() const;

    QPrinter printer_{QPrinter::HighResolution};
    QPainter painter_;
    PainterCanvas canvas_;
    int pageNumber_ = 0;
    std::int16_t defaultSource_ = 0;
};

}  // namespace orbisk::report
