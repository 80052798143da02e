#include "print/QtPrinterChooser.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "print/OfferedPdfFile.h"

namespace orbisk::print {

bool QtPrinterChooser::Choose() {
    QPrintDialog dialog(&printer_, parent_);
    dialog.setWindowTitle(QString::fromUtf8(kTitle));
    // A setup, not a print run: the whole page always prints, once per job.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->setText("OK");
        }
    }
    if (!offeredFile_.isEmpty()) {
        OfferPdfFile(dialog, offeredFile_);
    }
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orbisk::print
