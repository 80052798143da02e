#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "print/core/ImagePrintJob.h"
#include "print/core/PrintSheetTemplate.h"
#include "print/core/PrinterChooser.h"
#include "print/report/qt/QtReportPrinter.h"

class QProgressDialog;

namespace orbisk::print {

class QtPrinterChooser;

// Prints captured pages as images for the frame window, for the whole run: the page template
// page, the printer with the printer and paper last chosen, and LastImage, the last job's
// scaled image.
class ImagePrinter {
public:
    enum class Outcome { Printed, Cancelled, Failed };

    ImagePrinter();
    ~ImagePrinter();

    // One job: the printer setup dialog, then the capture scaled to the paper's content width,
    // sharpened when asked, one slice per sheet. A job of many sheets shows its progress, and its
    // Cancel ends the job at once. Errors are shown to the user over parent; the job is ended
    // either way, so the next one can start.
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

    // Jobs of at least this many sheets show a progress dialog.
    static constexpr int kProgressSheets = 5;

private:
    bool Progress(int sheet, int total);

    report::QtReportPrinter printer_;
    PrintSheetTemplate template_;
    ImagePrintJob job_{template_};
    std::unique_ptr<PrinterChooser> setupDialog_;
    QtPrinterChooser* ownDialog_ = nullptr;  // setupDialog_ while it is the real one
    std::function<QString()> saveFolder_;
    QPointer<QWidget> parent_;
    std::unique_ptr<QProgressDialog> progress_;
};

}  // namespace orbisk::print
