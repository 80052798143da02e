#include "print/WebPagePrinter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QWebEnginePage>
#include <memory>
#include <optional>
#include <stdexcept>

#include "browser/BrowserView.h"
#include "browser/PageScript.h"
#include "files/FolderAccess.h"
#include "files/SystemReason.h"
#include "print/OfferedPdfFile.h"
#include "print/core/PageSetupCodes.h"
#include "print/core/PrintTexts.h"

namespace orbisk::print {

namespace {

// The engine's pages are drawn at this resolution; enough for print, small enough for memory.
constexpr int kRenderDpi = 300;
// Room for the header and footer lines above and below the engine's layout.
constexpr double kMinimumBandMm = 12.7;

// Runs loop until it is quit, the control goes away or the application quits. Returns whether it
// was quit.
bool RunWhileAlive(QEventLoop& loop, const QPointer<BrowserView>& web) {
    bool ended = false;
    // The handlers refer to this call's locals, so they go with it rather than with the loop.
    const QObject watch;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &watch, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(web, &QObject::destroyed, &watch, [&] {
        ended = true;
        loop.quit();
    });
    loop.exec();
    return !ended && web;
}

// Waits, with the user interface live, until the control has finished loading.
bool WaitForLoad(const QPointer<BrowserView>& web) {
    if (!web->Busy()) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(web, &BrowserView::DocumentLoaded, &loop, [&] {
        if (!web->Busy()) {
            loop.quit();
        }
    });
    return RunWhileAlive(loop, web) && !web->Busy();
}

// What the engine hands back for printToPdf; shared with its callback, which may come after the
// wait has ended.
struct PdfAnswer {
    std::optional<QByteArray> data;
    QPointer<QEventLoop> loop;
};

// The engine's layout of the page as PDF; nullopt when the control or the application goes away
// first.
std::optional<QByteArray> EnginePdf(const QPointer<BrowserView>& web, const QPageLayout& layout) {
    auto answer = std::make_shared<PdfAnswer>();
    web->Page()->printToPdf(
        [answer](const QByteArray& data) {
            answer->data = data;
            if (answer->loop) {
                answer->loop->quit();
            }
        },
        layout);
    QEventLoop loop;
    answer->loop = &loop;
    if (!RunWhileAlive(loop, web)) {
        return std::nullopt;
    }
    return answer->data;
}

// Waits until the document has read the PDF, successfully or not.
bool WaitForPdfDocument(const QPointer<BrowserView>& web, const QPdfDocument& document) {
    const auto read = [&document] {
        return document.status() == QPdfDocument::Status::Ready ||
               document.status() == QPdfDocument::Status::Error;
    };
    if (read()) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(&document, &QPdfDocument::statusChanged, &loop, [&] {
        if (read()) {
            loop.quit();
        }
    });
    return RunWhileAlive(loop, web) && read();
}

std::optional<QString> ContentType(const QPointer<BrowserView>& web) {
    try {
        return browser::PageScript(web->Page())
            .Run(browser::PageScript::Resource(":/orbisk/print/ContentType.js"))
            .toString();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Documents the engine shows as HTML: web pages and plain text; not images shown alone.
bool IsHtmlDocument(const QString& type) {
    return type == "text/html" || type == "application/xhtml+xml" || type == "text/plain";
}

QPageLayout EngineLayout(const QPageLayout& chosen) {
    QPageLayout layout = chosen;
    layout.setUnits(QPageLayout::Millimeter);
    QMarginsF m = layout.margins();
    m.setTop(std::max(m.top(), kMinimumBandMm));
    m.setBottom(std::max(m.bottom(), kMinimumBandMm));
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(m);
    return layout;
}

// The engine leaves the paper transparent; printed with its alpha, the edges of the transparent
// parts show as faint lines.
QImage OnWhite(const QImage& page) {
    QImage sheet(page.size(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, page);
    return sheet;
}

void DrawLine(QPainter& painter, const QRectF& band, const HeaderLine& line) {
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(line.left));
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                     QString::fromStdString(line.centre));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(line.right));
}

// The printer gives no reason when it cannot start; for a PDF file, the folder that was to take it
// usually is the reason.
std::string PrinterStartReason(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString folder = QFileInfo(printer.outputFileName()).absolutePath();
        if (const int error = files::FolderWriteError(folder.toStdString())) {
            return files::JapaneseFolderReason(error);
        }
    }
    return "プリンタを使えませんでした";
}

}  // namespace

WebPagePrinter::WebPagePrinter() {
    // Header and footer go into the margins, so the sheet is drawn from the paper's corner.
    printer_.setFullPage(true);
}

WebPagePrinter::Outcome WebPagePrinter::Print(BrowserView& control, QWidget* parent) {
    const QPointer<BrowserView> web(&control);
    if (web->View() != nullptr && !WaitForLoad(web)) {
        return Outcome::NotLoaded;
    }
    if (!web->HasDocument()) {
        return Outcome::NotLoaded;
    }
    const std::optional<QString> type = ContentType(web);
    if (!type) {
        return Outcome::NotLoaded;
    }
    if (!IsHtmlDocument(*type)) {
        return Outcome::NotHtml;
    }

    const QString title = web->Title();
    const QString address = web->Url();
    if (!ChoosePrinter(parent, OfferedPdfFile(saveFolder_ ? saveFolder_() : QString(), title)) ||
        !web) {
        return Outcome::Cancelled;
    }
    // The PDF file's title, and the job's name in a printer's queue.
    printer_.setDocName(QString::fromStdString(JobTitle(address.toStdString())));
    const QPageLayout layout = EngineLayout(printer_.pageLayout());

    std::optional<QByteArray> pdf = EnginePdf(web, layout);
    if (!pdf) {
        return Outcome::NotLoaded;
    }
    if (pdf->isEmpty()) {
        return Fail("ページを印刷用に描けませんでした");
    }

    QBuffer buffer(&*pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (!WaitForPdfDocument(web, document)) {
        return Outcome::NotLoaded;
    }
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) {
        return Fail("ページを印刷用に描けませんでした");
    }

    QPainter painter;
    if (!painter.begin(&printer_)) {
        return Fail(PrinterStartReason(printer_));
    }
    const int dpi = printer_.resolution();
    const QRectF paper = printer_.pageLayout().fullRectPixels(dpi);
    const QMarginsF margins = layout.marginsPixels(dpi);
    QFont font("Noto Sans CJK JP");
    font.setPointSizeF(9);
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font, &printer_).height();
    const QDate today = QDate::currentDate();
    PageSetupFields fields{
        title.toStdString(),
        address.toStdString(),
        today.toString("yyyy/MM/dd").toStdString(),
        QLocale().toString(today, QLocale::LongFormat).toStdString(),
        QLocale().toString(QTime::currentTime(), QLocale::ShortFormat).toStdString(),
        QTime::currentTime().toString("HH:mm:ss").toStdString(),
        0,
        document.pageCount()};
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer_.newPage()) {
            break;
        }
        const QSizeF points = document.pagePointSize(page);
        painter.drawImage(paper,
                          OnWhite(document.render(page, (points * kRenderDpi / 72.0).toSize())));
        fields.page = page + 1;
        const double left = paper.left() + margins.left();
        const double width = paper.width() - margins.left() - margins.right();
        const double headerTop = paper.top() + (margins.top() - lineHeight) / 2;
        const double footerTop =
            paper.bottom() - margins.bottom() + (margins.bottom() - lineHeight) / 2;
        DrawLine(painter, {left, headerTop, width, lineHeight},
                 ExpandPageSetupCodes(kHeader, fields));
        DrawLine(painter, {left, footerTop, width, lineHeight},
                 ExpandPageSetupCodes(kFooter, fields));
    }
    painter.end();
    return Outcome::Printed;
}

bool WebPagePrinter::ChoosePrinter(QWidget* parent, const QString& offeredFile) {
    if (chooser_) {
        return chooser_->Choose();
    }
    QPrintDialog dialog(&printer_, parent);
    dialog.setWindowTitle("印刷");
    OfferPdfFile(dialog, offeredFile);
    return dialog.exec() == QDialog::Accepted;
}

WebPagePrinter::Outcome WebPagePrinter::Fail(std::string reason) {
    failureReason_ = std::move(reason);
    return Outcome::Failed;
}

}  // namespace orbisk::print
