#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "print/core/PrinterChooser.h"

class QPrinter;

namespace orbisk::print {

// The printer setup dialog over Qt's print dialog (CUPS printers and printing to a PDF file):
// confirming makes the chosen printer, paper and orientation the printer's own; cancelling
// leaves it as it was.
class QtPrinterChooser : public PrinterChooser {
public:
    explicit QtPrinterChooser(QPrinter& printer) : printer_(printer) {}

    // The window the dialog opens over; it may go away before the next job.
    void SetParent(QWidget* parent) { parent_ = parent; }
    // The file the dialog offers for printing to a PDF file.
    void OfferFile(const QString& path) { offeredFile_ = path; }

    bool Choose() override;

    static constexpr const char* kTitle = "プリンタの設定";

private:
    QPrinter& printer_;
    QPointer<QWidget> parent_;
    QString offeredFile_;
};

}  // namespace orbisk::print
