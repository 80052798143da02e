#pragma once

#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "print/core/PrinterChooser.h"

class QWidget;
class BrowserView;

namespace orbisk::print {

// Prints the page of a browser control in the engine's own page layout, after Qt's print dialog,
// with the browser windows' header "&w&b&p/&P ページ" and footer "&u&b&d" on every sheet. The
// printer keeps the user's last choice for the rest of the run.
class WebPagePrinter {
public:
    enum class Outcome { Printed, NotLoaded, NotHtml, Cancelled, Failed };

    static constexpr const char* kHeader = "&w&b&p/&P ページ";
    static constexpr const char* kFooter = "&u&b&d";

    WebPagePrinter();

    // Waits, with the user interface live, until the document has loaded (no time limit; the wait
    // ends when the control or the application goes away), then prints an HTML document. Nothing
    // is shown here: the result says what happened, and FailureReason() why a print failed, for
    // the caller to tell the user.
    [[nodiscard]] Outcome Print(BrowserView& web, QWidget* parent);

    // Why the last print that failed did, in Japanese: the system's reason where there is one.
    const std::string& FailureReason() const { return failureReason_; }

    QPrinter& Printer() { return printer_; }
    // The folder the settings save captures in, read when a job begins: Qt's print dialog offers a
    // PDF file named after the page there when it can be written.
    void SetSaveFolder(std::function<QString()> folder) { saveFolder_ = std::move(folder); }
    // The print dialog is Qt's own, titled "印刷", unless another chooser stands in for it.
    void SetPrinterChooser(std::unique_ptr<PrinterChooser> chooser) {
        chooser_ = std::move(chooser);
    }

private:
    bool ChoosePrinter(QWidget* parent, const QString& offeredFile);
    Outcome Fail(std::string reason);

    QPrinter printer_{QPrinter::HighResolution};
    std::unique_ptr<PrinterChooser> chooser_;
    std::function<QString()> saveFolder_;
    std::string failureReason_;
};

}  // namespace orbisk::print
