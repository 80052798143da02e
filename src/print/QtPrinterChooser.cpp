#include "QtPrinterChooser.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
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
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orbisk::print
