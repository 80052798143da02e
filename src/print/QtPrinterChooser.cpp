#include "print/QtPrinterChooser.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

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
    // Left to itself, the dialog offers the document name, a web address, as a file in the home
    // folder, the address's slashes making folders of it.
    if (printer_.outputFileName().isEmpty() && !offeredFile_.isEmpty()) {
        if (QLineEdit* file = dialog.findChild<QLineEdit*>("filename")) {
            file->setText(offeredFile_);
        }
    }
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orbisk::print
