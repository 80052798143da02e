#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "print/report/ReportPrinter.h"
#include "print/report/qt/PainterCanvas.h"

namespace orbisk::files {
class AtomicFileWriter;
}

namespace orbisk::report {

// The report printer over QPrinter: a CUPS printer, or a PDF file when an output file is set. The
// file is written beside its place under a hidden name and takes its place when the job ends, so
// that a job cancelled or failed leaves a file that was there as it was.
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
    // being written is removed; the file it was to replace stays.
    void Abort() override;
    int PageNumber() const override { return pageNumber_; }
    bool Printing() const override { return painter_.isActive(); }
    std::optional<PrinterCaps> Capabilities() const override;
    int PageHeight() const override;

private:
    // Why the printer or its file would not start, as the user reads it.
    QString StartFailure() const;
    // The PDF file the user chose, also while the printer writes the one beside it.
    QString OutputFile() const;
    void WritePdfBeside(const QString& file);
    void PutPdfInPlace();
    void DropPdf();

    QPrinter printer_{QPrinter::HighResolution};
    QPainter painter_;
    PainterCanvas canvas_;
    int pageNumber_ = 0;
    std::int16_t defaultSource_ = 0;
    std::unique_ptr<files::AtomicFileWriter> pdf_;  // while a job writes a PDF file
    QString pdfTarget_;
};

}  // namespace orbisk::report
