#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "print/core/ImagePrintJob.h"
#include "print/core/PrintSheetTemplate.h"
#include "print/core/PrinterChooser.h"
#include "print/report/qt/QtReportPrinter.h"

namespace orbisk::print {

class PrintProgress;
class QtPrinterChooser;

// Prints captured pages as images for the frame window, for the whole run: the page template
// page, the printer with the printer and paper last chosen, and LastImage, the last job's
// scaled image.
class ImagePrinter {
public:
    enum class Outcome { Printed, Cancelled, Failed };
    // Raised by a PageCapture that was stopped: the job ends as cancelled, with nothing printed.
    struct Cancelled {};

    ImagePrinter();
    ~ImagePrinter();

    using StatusText = std::function<void(const QString&)>;
    // Captures the page for a job, telling what it does through status, and gives its image,
    // which lives until the job ends. Once the user has cancelled, status raises an exception of
    // its own that ends the capture (which puts the page back as it does for any error).
    using PageCapture = std::function<const imaging::Bitmap&(const StatusText& status)>;

    // One job from the page on: the capture, then the printer setup dialog, then the capture
    // scaled to the paper's content width, sharpened when asked, one slice per sheet. A progress
    // box says what the job does from the capture on (hidden while the setup dialog is up, and for
    // the sheets of a job of fewer than kProgressSheets); its キャンセル ends the job in every
    // phase with nothing printed, a PDF file that was there left as it was. Errors, those of the
    // capture included, are shown to the user over parent; the job is ended either way, so the
    // next one can start.
    [[nodiscard]] Outcome Print(const PageCapture& capture, const QString& title,
                                const QString& address, bool sharpen, QWidget* parent);
    // The same job for a page captured already.
    [[nodiscard]] Outcome Print(const imaging::Bitmap& capture, const QString& title,
                                const QString& address, bool sharpen, QWidget* parent);

    report::QtReportPrinter& Printer() { return printer_; }
    PrintSheetTemplate& Template() { return template_; }
    const imaging::Bitmap* LastImage() const { return job_.LastImage(); }
    // Replaces the printer setup dialog; for tests, which cannot click through the system's
    // printer list.
    void SetPrinterChooser(std::unique_ptr<PrinterChooser> dialog);
    void SetToday(std::function<std::string()> today) { job_.SetToday(std::move(today)); }
    // The folder the settings save captures in, read when a job begins: the printer setup dialog
    // offers a PDF file there when it can be written.
    void SetSaveFolder(std::function<QString()> folder) { saveFolder_ = std::move(folder); }

    // Jobs of at least this many sheets show their progress while they print.
    static constexpr int kProgressSheets = 5;

private:
    void BeginJob(const QString& title, QWidget* parent);
    // Runs the job's work, showing its errors and ending the job whatever happens.
    Outcome Guarded(const std::function<Outcome()>& work, QWidget* parent);
    Outcome PrintImage(const imaging::Bitmap& capture, const QString& title, const QString& address,
                       bool sharpen);
    bool Progress(int sheet, int total);

    report::QtReportPrinter printer_;
    PrintSheetTemplate template_;
    ImagePrintJob job_{template_};
    std::unique_ptr<PrinterChooser> setupDialog_;
    QtPrinterChooser* ownDialog_ = nullptr;  // setupDialog_ while it is the real one
    std::function<QString()> saveFolder_;
    std::unique_ptr<PrintProgress> progress_;  // while a job runs
};

}  // namespace orbisk::print
