/*
 * Prints a bitmap, or a page captured on demand, and turns the way the job ends into an Outcome.
 * Both Print overloads call BeginJob first, because the work they then run inside Guarded relies
 * on progress_. PrintImage passes the bitmap to job_, which calls back into Progress for each
 * report, and Guarded translates exceptions and takes the progress display down.
 */
#include "print/ImagePrinter.h"

#include <QMessageBox>

#include "print/OfferedPdfFile.h"
#include "print/PrintProgress.h"
#include "print/QtPrinterChooser.h"
#include "print/core/PrintTexts.h"
#include "print/core/PrinterPaper.h"

namespace orbisk::print {

namespace {

// Raised through the page's capture once the user has cancelled the job.
struct JobCancelled {};

// Every failure reaches the user with a reason, a plain one when the error gives none.
void ShowFailure(QWidget* parent, const char* reason) {
    QMessageBox::critical(parent, "Orbisk",
                          *reason != '\0' ? QString::fromUtf8(reason) : "印刷できませんでした");
}

}  // namespace

ImagePrinter::ImagePrinter() {
    auto dialog = std::make_unique<QtPrinterChooser>(printer_.Device());
    // Taken before the move: setupDialog_ owns the chooser, and this pointer only reaches the
    // functions particular to QtPrinterChooser.
    ownDialog_ = dialog.get();
    setupDialog_ = std::move(dialog);
    template_.page.SetPrinter(&printer_);
    // setupDialog_ is looked up when the callback runs, so a chooser set later is the one used.
    // The captured this ties the callback to the object's address.
    template_.page.SetOnSetPrinter(
        [this](report::ReportPage&) { ChoosePrinterAndPaper(template_, *setupDialog_); });
}

ImagePrinter::~ImagePrinter() = default;

void ImagePrinter::SetPrinterChooser(std::unique_ptr<PrinterChooser> dialog) {
    setupDialog_ = std::move(dialog);
    // The built-in chooser is gone by now, so the pointer must not outlive it; null also makes
    // BeginJob skip the parent and the offered file.
    ownDialog_ = nullptr;
}

void ImagePrinter::BeginJob(const QString& title, QWidget* parent) {
    if (ownDialog_ != nullptr) {
        ownDialog_->SetParent(parent);
        ownDialog_->OfferFile(OfferedPdfFile(saveFolder_ ? saveFolder_() : QString(), title));
    }
    progress_ = std::make_unique<PrintProgress>(parent);
}

ImagePrinter::Outcome ImagePrinter::Print(const PageCapture& capture, const QString& title,
                                          const QString& address, bool sharpen, QWidget* parent) {
    BeginJob(title, parent);
    return Guarded(
        [&] {
            progress_->ShowWorking("ページをキャプチャしています...");
            const imaging::Bitmap& image = capture([this](const QString& text) {
                // An empty text ends the capture's reports, also while it gives up.
                if (text.isEmpty()) {
                    return;
                }
                progress_->ShowWorking(text);
                if (progress_->Cancelled()) {
                    // The callback returns nothing that could stop the capture, so the exception
                    // unwinds through it to Guarded.
                    throw JobCancelled();
                }
            });
            // A cancel clicked while the capture waited for the page ends the job here.
            progress_->TakeEvents();
            if (progress_->Cancelled()) {
                return Outcome::Cancelled;
            }
            progress_->Hide();
            return PrintImage(image, title, address, sharpen);
        },
        parent);
}

ImagePrinter::Outcome ImagePrinter::Print(const imaging::Bitmap& capture, const QString& title,
                                          const QString& address, bool sharpen, QWidget* parent) {
    BeginJob(title, parent);
    return Guarded([&] { return PrintImage(capture, title, address, sharpen); }, parent);
}

ImagePrinter::Outcome ImagePrinter::Guarded(const std::function<Outcome()>& work, QWidget* parent) {
    // Starting from Failed lets the error branches below just show their message; only a finished
    // job or a cancel changes it.
    Outcome result = Outcome::Failed;
    try {
        result = work();
    } catch (const JobCancelled&) {
        result = Outcome::Cancelled;
    } catch (const Cancelled&) {
        // bad_alloc derives from std::exception, so its branch has to come before the general one.
        // The error branches drop progress_ before the message box, which blocks until it is
        // closed.
        result = Outcome::Cancelled;
    } catch (const std::bad_alloc&) {
        progress_.reset();
        QMessageBox::critical(parent, "Orbisk", "メモリが足りないため印刷できません");
    } catch (const std::exception& e) {
        progress_.reset();
        ShowFailure(parent, e.what());
    } catch (...) {
        progress_.reset();
        ShowFailure(parent, "");
    }
    progress_.reset();
    return result;
}

ImagePrinter::Outcome ImagePrinter::PrintImage(const imaging::Bitmap& capture, const QString& title,
                                               const QString& address, bool sharpen) {
    const ImagePrintJob::Outcome done =
        job_.Run(capture, {title.toStdString(), address.toStdString()}, sharpen,
                 [this](int sheet, int total) { return Progress(sheet, total); });
    // Whatever is not Printed counts as cancelled here; a failure reaches Guarded only as an
    // exception.
    return done == ImagePrintJob::Outcome::Printed ? Outcome::Printed : Outcome::Cancelled;
}

// Sheet 0 comes before the image is scaled, which takes a while on a long page.
bool ImagePrinter::Progress(int sheet, int total) {
    // Jobs of fewer than kProgressSheets sheets go on without showing progress or asking for a
    // cancel; for longer ones false reports that the user cancelled.
    if (total < kProgressSheets) {
        return true;
    }
    progress_->ShowSheet(sheet, total);
    return !progress_->Cancelled();
}

}  // namespace orbisk::print
