#include "print/ImagePrinter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include "print/OfferedPdfFile.h"
#include "print/QtPrinterChooser.h"
#include "print/core/PrintTexts.h"
#include "print/core/PrinterPaper.h"

namespace orbisk::print {

namespace {

// Every failure reaches the user with a reason, a plain one when the error gives none.
void ShowFailure(QWidget* parent, const char* reason) {
    QMessageBox::critical(parent, "Orbisk",
                          *reason != '\0' ? QString::fromUtf8(reason) : "印刷できませんでした");
}

}  // namespace

ImagePrinter::ImagePrinter() {
    auto dialog = std::make_unique<QtPrinterChooser>(printer_.Device());
    ownDialog_ = dialog.get();
    setupDialog_ = std::move(dialog);
    template_.page.SetPrinter(&printer_);
    template_.page.SetOnSetPrinter(
        [this](report::ReportPage&) { ChoosePrinterAndPaper(template_, *setupDialog_); });
}

ImagePrinter::~ImagePrinter() = default;

void ImagePrinter::SetPrinterChooser(std::unique_ptr<PrinterChooser> dialog) {
    setupDialog_ = std::move(dialog);
    ownDialog_ = nullptr;
}

ImagePrinter::Outcome ImagePrinter::Print(const imaging::Bitmap& capture, const QString& title,
                                          const QString& address, bool sharpen, QWidget* parent) {
    parent_ = parent;
    if (ownDialog_ != nullptr) {
        ownDialog_->SetParent(parent);
        ownDialog_->OfferFile(OfferedPdfFile(saveFolder_ ? saveFolder_() : QString(), title));
    }
    Outcome result = Outcome::Failed;
    try {
        const ImagePrintJob::Outcome done =
            job_.Run(capture, {title.toStdString(), address.toStdString()}, sharpen,
                     [this](int sheet, int total) { return Progress(sheet, total); });
        result = done == ImagePrintJob::Outcome::Printed ? Outcome::Printed : Outcome::Cancelled;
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

// Sheet 0 comes before the image is scaled, which takes a while on a long page.
bool ImagePrinter::Progress(int sheet, int total) {
    if (total < kProgressSheets) {
        return true;
    }
    if (!progress_) {
        progress_ = std::make_unique<QProgressDialog>(parent_);
        progress_->setWindowTitle("Orbisk");
        progress_->setCancelButtonText("キャンセル");
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setRange(0, total);
        progress_->show();
    }
    progress_->setLabelText(sheet == 0
                                ? QString("印刷の準備をしています (%1 枚)").arg(total)
                                : QString("印刷しています: %1 / %2 枚").arg(sheet).arg(total));
    progress_->setValue(sheet == 0 ? 0 : sheet - 1);
    QCoreApplication::processEvents();
    return !progress_->wasCanceled();
}

}  // namespace orbisk::print
