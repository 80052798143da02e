#include "print/OfferedPdfFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QStandardPaths>

#include "print/core/PrintTexts.h"

namespace orbisk::print {

namespace {

QString WritableFolder(const QString& saveFolder) {
    const QString candidates[] = {
        saveFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::homePath()};
    for (const QString& folder : candidates) {
        const QFileInfo info(folder);
        if (!folder.isEmpty() && info.isDir() && info.isWritable()) {
            return info.absoluteFilePath();
        }
    }
    return QDir::tempPath();
}

}  // namespace

QString OfferedPdfFile(const QString& saveFolder, const QString& title) {
    return QDir(WritableFolder(saveFolder))
        .filePath(QString::fromStdString(PdfFileName(title.toStdString())));
}

void OfferPdfFile(QPrintDialog& dialog, const QString& path) {
    // Left to itself, the dialog offers the printer's last file, or the document name as a file in
    // the home folder.
    if (QLineEdit* file = dialog.findChild<QLineEdit*>("filename")) {
        file->setText(path);
    }
}

}  // namespace orbisk::print
