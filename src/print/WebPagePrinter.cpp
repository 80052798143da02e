#include "WebPagePrinter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QTimer>
#include <QWebEnginePage>
#include <functional>
#include <optional>

#include "BrowserView.h"
#include "print/core/PageSetupCodes.h"

namespace orbisk::print {

namespace {

// The engine's pages are drawn at this resolution; enough for print, small enough for memory.
constexpr int kRenderDpi = 300;
// Room for the header and footer lines above and below the engine's layout.
constexpr double kMinimumBandMm = 12.7;

// Runs the event loop until done() holds, the control goes away or the application quits.
// Returns whether done() holds.
bool WaitUntil(const QPointer<BrowserView>& web, const std::function<bool()>& done) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    bool quitting = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, [&] {
        quitting = true;
        loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!web || done()) {
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    return !quitting && web && done();
}

std::optional<QString> ContentType(const QPointer<BrowserView>& web) {
    std::optional<QString> type;
    QPointer<QObject> alive(web->Page());
    web->Page()->runJavaScript("document.contentType", [&type, alive](const QVariant& v) {
        if (alive) {
            type = v.toString();
        }
    });
    if (!WaitUntil(web, [&] { return type.has_value(); })) {
        return std::nullopt;
    }
    return type;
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

}  // namespace

WebPagePrinter::WebPagePrinter() {
    // Header and footer go into the margins, so the sheet is drawn from the paper's corner.
    printer_.setFullPage(true);
}

WebPagePrinter::Outcome WebPagePrinter::Print(BrowserView& control, QWidget* parent) {
    const QPointer<BrowserView> web(&control);
    if (web->View() != nullptr && !WaitUntil(web, [&] { return !web->Busy(); })) {
        return Outcome::NotLoaded;
    }
    if (!web->Document()) {
        return Outcome::NotLoaded;
    }
    const std::optional<QString> type = ContentType(web);
    if (!type) {
        return Outcome::NotLoaded;
    }
    if (!IsHtmlDocument(*type)) {
        return Outcome::NotHtml;
    }

    QPrintDialog dialog(&printer_, parent);
    if (dialog.exec() != QDialog::Accepted || !web) {
        return Outcome::Cancelled;
    }
    const QString title = web->Title();
    const QString address = web->Url();
    const QPageLayout layout = EngineLayout(printer_.pageLayout());

    std::optional<QByteArray> pdf;
    QPointer<QObject> alive(web->Page());
    web->Page()->printToPdf(
        [&pdf, alive](const QByteArray& data) {
            if (alive) {
                pdf = data;
            }
        },
        layout);
    if (!WaitUntil(web, [&] { return pdf.has_value(); }) || pdf->isEmpty()) {
        return Outcome::Failed;
    }

    QBuffer buffer(&*pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (!WaitUntil(web,
                   [&] {
                       return document.status() == QPdfDocument::Status::Ready ||
                              document.status() == QPdfDocument::Status::Error;
                   }) ||
        document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) {
        return Outcome::Failed;
    }

    QPainter painter;
    if (!painter.begin(&printer_)) {
        return Outcome::Failed;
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

}  // namespace orbisk::print
