#pragma once

#include <optional>
#include <string>
#include <vector>

#include "print/report/PrinterCaps.h"
#include "print/report/PrinterMode.h"
#include "print/report/ReportCanvas.h"

namespace orbisk::report {

// The printer a page prints on.
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;

    virtual std::vector<std::string> Printers() const = 0;
    virtual int PrinterIndex() const = 0;

    // The current printer's paper, orientation and source, or nothing when they cannot be read.
    virtual std::optional<PrinterMode> Mode() const = 0;
    // Selects the current printer again with mode; the next document uses it.
    virtual void SelectMode(const PrinterMode& mode) = 0;

    // The drawing surface of the current sheet.
    virtual ReportCanvas& Canvas() = 0;
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;

    // Starts the document and its first sheet, numbered 1. Throws std::runtime_error with a
    // message for the user when the printer or file cannot be opened.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Ends the document without delivering it where the device allows that; a device that
    // cannot take back what it was sent ends it as EndDoc does.
    virtual void Abort() = 0;
    virtual int PageNumber() const = 0;
    virtual bool Printing() const = 0;

    // Sizes of the device context, or nothing when there is none.
    virtual std::optional<PrinterCaps> Capabilities() const = 0;
    // Height of the printable area in device pixels.
    virtual int PageHeight() const = 0;
};

}  // namespace orbisk::report
