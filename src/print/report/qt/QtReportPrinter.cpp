/*
 * Runs a report job on a QPrinter. BeginDoc starts painter_ on the printer and attaches the
 * canvas, NewPage moves on by a page, and EndDoc or Abort detaches the canvas and ends the
 * painter. A PDF job goes through an AtomicFileWriter: pdf_ holds the writer and pdfTarget_ the
 * user's path, while the printer's own output name points at the writer's descriptor.
 * PutPdfInPlace commits that file after a good end, and DropPdf gives it up on a failure or an
 * abort.
 */
#include "print/report/qt/QtReportPrinter.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinterInfo>
#include <stdexcept>

#include "files/AtomicFileWriter.h"

namespace orbisk::report {

namespace {

struct PaperCode {
    std::int16_t code;
    QPageSize::PageSizeId id;
};

// Searched in both directions, by Mode for the code and by SelectMode for the page size, so each
// code and each id may appear once.
constexpr PaperCode kPaperCodes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal},  {8, QPageSize::A3},     {9, QPageSize::A4},
    {11, QPageSize::A5},    {12, QPageSize::JisB4}, {13, QPageSize::JisB5},
};

}  // namespace

QtReportPrinter::QtReportPrinter() = default;

// The painter ends first, because DropPdf gives the printer its file name back only when the
// painter is inactive.
QtReportPrinter::~QtReportPrinter() {
    if (painter_.isActive()) {
        painter_.end();
    }
    DropPdf();
}

std::vector<std::string> QtReportPrinter::Printers() const {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        names.push_back(name.toStdString());
    }
    return names;
}

// Gives -1 when the current printer's name is not in the list.
int QtReportPrinter::PrinterIndex() const {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return static_cast<int>(names.indexOf(printer_.printerName()));
}

std::optional<PrinterMode> QtReportPrinter::Mode() const {
    if (!printer_.isValid()) {
        return std::nullopt;  // a printer that is no longer there
    }
    const QPageLayout layout = printer_.pageLayout();
    PrinterMode mode;
    // Stays 0 when the page size has no entry in the table.
    mode.paperSize = 0;
    for (const PaperCode& p : kPaperCodes) {
        if (layout.pageSize().id() == p.id) {
            mode.paperSize = p.code;
        }
    }
    mode.orientation = layout.orientation() == QPageLayout::Portrait ? 1 : 2;
    mode.defaultSource = defaultSource_;
    return mode;
}

void QtReportPrinter::SelectMode(const PrinterMode& mode) {
    for (const PaperCode& p : kPaperCodes) {
        if (mode.paperSize == p.code) {
            printer_.setPageSize(QPageSize(p.id));
        }
    }
    // Only 1 means portrait; any other value selects landscape, while Mode reports landscape as 2.
    printer_.setPageOrientation(mode.orientation == 1 ? QPageLayout::Portrait
                                                      : QPageLayout::Landscape);
    defaultSource_ = mode.defaultSource;
}

std::string QtReportPrinter::Title() const {
    return printer_.docName().toStdString();
}

void QtReportPrinter::SetTitle(const std::string& title) {
    printer_.setDocName(QString::fromStdString(title));
}

// Qt's PDF engine takes a printer with neither a file nor a printer for an active one whose start
// failed, and refuses every later start and every setting: such a printer is never started.
void QtReportPrinter::BeginDoc() {
    const QString file = printer_.outputFileName();
    if (file.isEmpty() &&
        (printer_.outputFormat() == QPrinter::PdfFormat || printer_.printerName().isEmpty())) {
        throw std::runtime_error("印刷を開始できません: 使用できるプリンタがありません");
    }
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        // Has to come before begin(), which makes the engine open whatever output name is set at
        // that moment.
        WritePdfBeside(file);
    }
    if (!painter_.begin(&printer_)) {
        const QString reason = StartFailure();
        DropPdf();
        throw std::runtime_error("印刷を開始できません: " + reason.toStdString());
    }
    canvas_.Attach(&painter_);
    pageNumber_ = 1;
}

// Qt's PDF engine opens its file by name: the name of the descriptor the writer holds reaches the
// very file it made, even should someone put something else under its hidden name meanwhile.
void QtReportPrinter::WritePdfBeside(const QString& file) {
    try {
        pdf_ = std::make_unique<files::AtomicFileWriter>(file.toStdString());
    } catch (const std::runtime_error&) {
        // pdf_ is still null here and the printer still has the user's name, so StartFailure tests
        // and names the chosen file.
        throw std::runtime_error("印刷を開始できません: " + StartFailure().toStdString());
    }
    pdfTarget_ = file;
    // Descriptor 7, for example, gives /proc/self/fd/7. The writer must stay alive until the
    // painter has ended, or the name leads nowhere.
    printer_.setOutputFileName(QString("/proc/self/fd/%1").arg(pdf_->Descriptor()));
}

void QtReportPrinter::PutPdfInPlace() {
    if (!pdf_) {
        return;
    }
    // The user's path goes back first, so that a later job on this printer starts from it and not
    // from a descriptor that is about to close.
    printer_.setOutputFileName(pdfTarget_);
    try {
        pdf_->Commit();
    } catch (const std::runtime_error&) {
        DropPdf();
        throw std::runtime_error("印刷を終了できません: " + pdfTarget_.toStdString() +
                                 " に書き込めません");
    }
    pdf_.reset();
    pdfTarget_.clear();
}

void QtReportPrinter::DropPdf() {
    if (!pdf_) {
        return;
    }
    // Qt refuses a new output name while the printer is active, so callers end the painter before
    // they come here.
    if (!painter_.isActive()) {
        printer_.setOutputFileName(pdfTarget_);
    }
    pdf_.reset();
    pdfTarget_.clear();
}

QString QtReportPrinter::OutputFile() const {
    return pdf_ ? pdfTarget_ : printer_.outputFileName();
}

QString QtReportPrinter::StartFailure() const {
    const QString file = OutputFile();
    if (!file.isEmpty()) {
        QFile output(file);
        // Append opens the file for writing without truncating it, so the test leaves existing
        // contents alone and yields the system's reason.
        if (!output.open(QIODevice::Append)) {
            return file + ": " + output.errorString();
        }
        return file + " に書き込めません";
    }
    if (QPrinterInfo::printerInfo(printer_.printerName()).isNull()) {
        return "プリンタ " + printer_.printerName() + " が見つかりません";
    }
    return "プリンタ " + printer_.printerName() + " に印刷できません";
}

void QtReportPrinter::NewPage() {
    if (!printer_.newPage()) {
        throw std::runtime_error("次のページを開始できません");
    }
    // Counted only once the page has started; after a failure the number stays and the job is
    // still open.
    ++pageNumber_;
}

// Needs a running job: QPainter::end() returns false on an inactive painter, which ends in the
// exception below.
void QtReportPrinter::EndDoc() {
    canvas_.Detach();
    pageNumber_ = 0;
    if (!painter_.end()) {
        DropPdf();
        throw std::runtime_error("印刷を終了できません");
    }
    // Qt completes the PDF while the painter ends, so committing any earlier would put an
    // unfinished file in place.
    PutPdfInPlace();
}

void QtReportPrinter::Abort() {
    canvas_.Detach();
    pageNumber_ = 0;
    printer_.abort();
    // The painter can still be active after abort(), and it must be ended before DropPdf can
    // restore the file name.
    if (painter_.isActive()) {
        painter_.end();
    }
    DropPdf();
}

std::optional<PrinterCaps> QtReportPrinter::Capabilities() const {
    const QPageLayout layout = printer_.pageLayout();
    const int dpi = printer_.resolution();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    // Full sheet height, then the left and top offsets of the printable area, in device pixels. At
    // 600 dpi a left margin of 36 points gives an offset of 300 in Qt's standard layout mode.
    return PrinterCaps{full.height(), paint.left() - full.left(), paint.top() - full.top()};
}

int QtReportPrinter::PageHeight() const {
    // Height of the printable area alone, unlike the full sheet height in Capabilities.
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
}

}  // namespace orbisk::report
