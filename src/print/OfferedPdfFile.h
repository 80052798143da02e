#pragma once

#include <QString>

class QPrintDialog;

namespace orbisk::print {

// The PDF file a print dialog offers for a page: named after the page's title (PdfFileName), in
// the save folder when it can be written, else in the user's documents, home or temporary folder.
QString OfferedPdfFile(const QString& saveFolder, const QString& title);

// Puts the file into the dialog's box for printing to a file, whatever file the printer had: each
// job offers its own page's file rather than the last job's.
void OfferPdfFile(QPrintDialog& dialog, const QString& path);

}  // namespace orbisk::print
