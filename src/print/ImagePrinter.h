#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "TLRQtPrinter.h"
#include "print/core/ImagePrintJob.h"
#include "print/core/TPrintTemplate.h"
#include "print/core/TPrinterSetupDialog.h"

class QProgressDialog;

namespace orbisk::print {

class PrinterSetupDialog;

// Prints captured pages as images for the frame window, for the whole run: the page template
// LightRep1, the printer with the printer and paper last chosen, and Image1, the last job's
// scaled image.
class ImagePrinter {
public:
    enum class TResult { Printed, Cancelled, Failed };

    ImagePrinter();
    ~ImagePrinter();

    // One job: the printer setup dialog, then the capture scaled to the paper's content width,
    // sharpened when asked, one slice per sheet. A job of many sheets shows its progress, and its
    // Cancel ends the job at once. Errors are shown to the user over parent; the job is ended
    // either way, so the next one can start.
    TResult Print(const capture::TBitmapEx& capture, const QString& title, const QString& address,
                  bool sharpen, QWidget* parent);

    report::TLRQtPrinter& Printer() { return printer_; }
    TPrintTemplate& Template() { return template_; }
    const capture::TBitmapEx* Image1() const { return job_.Image1(); }
    // Replaces the printer setup dialog; for tests, which cannot click through the system's
    // printer list.
    void SetPrinterSetupDialog(std::unique_ptr<TPrinterSetupDialog> dialog);
    void SetToday(std::function<std::string()> today) { job_.SetToday(std::move(today)); }

    // Jobs of at least this many sheets show a progress dialog.
    static constexpr int kProgressSheets = 5;

private:
    bool Progress(int sheet, int total);

    report::TLRQtPrinter printer_;
    TPrintTemplate template_;
    ImagePrintJob job_{template_};
    std::unique_ptr<TPrinterSetupDialog> setupDialog_;
    PrinterSetupDialog* ownDialog_ = nullptr;  // setupDialog_ while it is the real one
    QPointer<QWidget> parent_;
    std::unique_ptr<QProgressDialog> progress_;
};

}  // namespace orbisk::print
