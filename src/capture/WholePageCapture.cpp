#include "WholePageCapture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "BrowserView.h"
#include "PageScript.h"
#include "capture/core/CaptureTiling.h"

namespace orbisk::capture {

namespace {

// Rows added below the document; the marker lives there and they are cropped away.
constexpr int kExtraRows = 30;
constexpr int kMarkerSize = 16;
constexpr int kGrabTimeoutMs = 15000;

// Saves the inline values the capture changes (as longhands with their priority, so that a
// shorthand or !important comes back exactly) and the scroll position, switches off scrolling
// and borders in the usual order and measures the document: the larger of the root element's
// scroll size and the body's content with the space around it. With overflow hidden on both the
// body clips what lies beyond its own box, so the view must give the body room for its whole
// scroll size plus its margins and the root's padding on each side.
const char kChangeStyleScript[] = R"JS((function () {
    const body = document.body;
    const root = body && body.parentElement;
    if (!body || !root) return null;
    const names = ['overflow-x', 'overflow-y', 'border-top-style', 'border-right-style',
                   'border-bottom-style', 'border-left-style', 'transform'];
    const save = el => names.map(n => [n, el.style.getPropertyValue(n),
                                       el.style.getPropertyPriority(n)]);
    const saved = {body: save(body), root: save(root), x: window.scrollX, y: window.scrollY};
    body.style.overflow = 'hidden';
    body.style.borderStyle = 'none';
    root.style.overflow = 'hidden';
    root.style.borderStyle = 'none';
    window.scrollTo(0, 0);
    const doc = document.documentElement;
    const box = body.getBoundingClientRect();
    const bodyStyle = getComputedStyle(body);
    const rootStyle = getComputedStyle(root);
    const px = value => parseFloat(value) || 0;
    const bodyWidth = box.left + body.scrollWidth + px(bodyStyle.marginRight) +
                      px(rootStyle.paddingRight);
    const bodyHeight = box.top + body.scrollHeight + px(bodyStyle.marginBottom) +
                       px(rootStyle.paddingBottom);
    return {saved: JSON.stringify(saved),
            width: Math.ceil(Math.max(bodyWidth, doc.scrollWidth)),
            height: Math.ceil(Math.max(bodyHeight, doc.scrollHeight))};
})())JS";

const char kRestoreStyleScript[] = R"JS((function (saved) {
    const body = document.body;
    const root = body && body.parentElement;
    const put = (el, values) => values.forEach(([name, value, priority]) => {
        if (value) el.style.setProperty(name, value, priority);
        else el.style.removeProperty(name);
    });
    if (body) put(body, saved.body);
    if (root) put(root, saved.root);
    window.scrollTo(saved.x, saved.y);
    return true;
})(%1))JS";

// Shifts the body up to the band's top (or leaves it where the page put it), shows the marker
// in the band's colour, and notes the token once two frames have passed.
const char kTileScript[] = R"JS((function (top, colour, token) {
    const body = document.body;
    let marker = document.getElementById('orbisk-capture-marker');
    if (!marker) {
        marker = document.createElement('div');
        marker.id = 'orbisk-capture-marker';
        const look = {position: 'fixed', right: '0', bottom: '0', left: 'auto', top: 'auto',
                      width: '%1px', height: '%1px', margin: '0', padding: '0', border: '0',
                      'z-index': '2147483647', display: 'block', transform: 'none',
                      opacity: '1', 'pointer-events': 'none'};
        for (const name in look) marker.style.setProperty(name, look[name], 'important');
        document.documentElement.appendChild(marker);
    }
    marker.style.setProperty('background', colour, 'important');
    if (top >= 0) body.style.setProperty('transform', 'translateY(' + (-top) + 'px)', 'important');
    window.orbiskFrame = 0;
    requestAnimationFrame(() => requestAnimationFrame(() => { window.orbiskFrame = token; }));
    return true;
})(%2, '%3', %4))JS";

// Removes the marker and puts the body back where the page had it.
const char kEndDrawingScript[] = R"JS((function (saved) {
    const marker = document.getElementById('orbisk-capture-marker');
    if (marker) marker.remove();
    const body = document.body;
    const [, value, priority] = saved.body.find(([name]) => name === 'transform');
    if (body && value) body.style.setProperty('transform', value, priority);
    else if (body) body.style.removeProperty('transform');
    return true;
})(%1))JS";

// A colour for each band, never the one before it.
QRgb MarkerColour(quint32 serial) {
    return qRgb(int((serial * 53 + 17) % 256), int((serial * 101 + 80) % 256),
                int((serial * 199 + 160) % 256));
}

bool ShowsMarker(const QImage& grab, QRgb colour) {
    const qreal ratio = grab.devicePixelRatio();
    const int x = grab.width() - int(std::ceil(kMarkerSize / 2 * ratio));
    const int y = grab.height() - int(std::ceil(kMarkerSize / 2 * ratio));
    if (x < 0 || y < 0) {
        return false;
    }
    const QRgb seen = grab.pixel(x, y);
    return std::abs(qRed(seen) - qRed(colour)) <= 2 &&
           std::abs(qGreen(seen) - qGreen(colour)) <= 2 &&
           std::abs(qBlue(seen) - qBlue(colour)) <= 2;
}

quint32 NextMarkerSerial() {
    static quint32 serial = 0;
    return ++serial;
}

}  // namespace

// One band asked of the page: the script that shifts the body to the band's top and shows the
// marker in the band's own colour, and the token it notes once the frame is drawn.
struct WholePageCapture::BandRequest {
    quint32 serial;
    QRgb colour;
    QString script;
};

namespace {

WholePageCapture::BandRequest RequestBand(int top, bool shifted) {
    const quint32 serial = NextMarkerSerial();
    const QRgb colour = MarkerColour(serial);
    return {serial, colour,
            QString(kTileScript)
                .arg(kMarkerSize)
                .arg(shifted ? top : -1)
                .arg(QColor(colour).name())
                .arg(serial)};
}

// The wait cursor for as long as the capture runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

WholePageCapture::WholePageCapture(BrowserView& web, StatusText status)
    : web_(&web), status_(std::move(status)) {}

WholePageCapture::~WholePageCapture() {
    try {
        if (viewDetached_) {
            PutViewBack();
        }
        if (styleChanged_) {
            RestorePageStyle();
        }
    } catch (const std::exception&) {
        // The page went away or stopped answering; there is nothing left to put back.
    }
}

void WholePageCapture::Report(const QString& text) {
    if (status_) {
        status_(text);
    }
}

CapturedPage WholePageCapture::CaptureWholePage() {
    if (!web_) {
        throw std::runtime_error("キャプチャするページがありません。");
    }
    WaitCursor waitCursor;
    Report("ページをキャプチャしています...");
    const QSize document = ChangePageStyle();
    try {
        QWebEngineView* view = web_->View();
        const qreal ratio = view->devicePixelRatioF();
        const int width = int(std::lround(document.width() * ratio));
        const int height = int(std::lround(document.height() * ratio));
        if (const auto error = CaptureSizeError(width, height)) {
            throw std::runtime_error(*error);
        }
        QImage page(width, height, QImage::Format_RGB32);
        if (page.isNull()) {
            throw std::runtime_error("メモリが足りないため、このページをキャプチャできません。");
        }
        page.setDevicePixelRatio(ratio);
        // Bands are planned in device pixels, the document moved in layout pixels.
        const std::vector<CaptureTile> tiles =
            PlanTiles(document.height(), std::max(1, int(TileHeightFor(width) / ratio)));
        const bool shifted = tiles.size() > 1;
        const int viewHeight = (shifted ? tiles.front().height : document.height()) + kExtraRows;
        cssWidth_ = document.width();
        EnlargeView(QSize(document.width(), viewHeight));
        BandRequest band = RequestBand(tiles.front().top, shifted);
        PageScript(web_->Page()).Run(band.script);
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (shifted) {
                Report(QString("ページをキャプチャしています... (%1/%2)")
                           .arg(i + 1)
                           .arg(tiles.size()));
            }
            std::optional<BandRequest> next;
            if (i + 1 < tiles.size()) {
                next = RequestBand(tiles[i + 1].top, shifted);
            }
            DrawTile(page, tiles[i], viewHeight, band, next ? &*next : nullptr);
            if (next) {
                band = *next;
            }
        }
        EndDrawing();
        PutViewBack();
        Report(QString());
        return CapturedPage(std::move(page));
    } catch (...) {
        if (viewDetached_) {
            try {
                EndDrawing();
                PutViewBack();
            } catch (const std::exception&) {
                // Best effort: the capture's own error is the one the user must read.
            }
        }
        try {
            RestorePageStyle();
        } catch (const std::exception&) {
            // As above.
        }
        Report(QString());
        throw;
    }
}

QSize WholePageCapture::ChangePageStyle() {
    const QVariantMap answer = PageScript(web_->Page()).Run(kChangeStyleScript).toMap();
    if (answer.isEmpty()) {
        throw std::runtime_error("このページには本文がないため、キャプチャできません。");
    }
    savedStyle_ = answer.value("saved").toString();
    styleChanged_ = true;
    return QSize(answer.value("width").toInt(), answer.value("height").toInt());
}

void WholePageCapture::RestorePageStyle() {
    if (!styleChanged_ || !web_) {
        return;
    }
    styleChanged_ = false;
    PageScript(web_->Page()).Run(QString(kRestoreStyleScript).arg(savedStyle_));
}

void WholePageCapture::EnlargeView(const QSize& size) {
    QWebEngineView* view = web_->View();
    web_->layout()->removeWidget(view);
    viewDetached_ = true;
    view->setGeometry(QRect(QPoint(0, 0), size));
    PageScript(web_->Page())
        .WaitUntil(QString("window.innerWidth === %1 && window.innerHeight === %2")
                       .arg(size.width())
                       .arg(size.height()));
}

void WholePageCapture::PutViewBack() {
    if (!web_) {
        return;
    }
    viewDetached_ = false;
    QWebEngineView* view = web_->View();
    static_cast<QBoxLayout*>(web_->layout())->insertWidget(0, view);
    web_->layout()->activate();
    view->update();
    // The page's scroll position can only be put back once the engine has the normal size.
    const QSize normal = view->size();
    try {
        PageScript(web_->Page())
            .WaitUntil(QString("window.innerWidth === %1 && window.innerHeight === %2")
                           .arg(normal.width())
                           .arg(normal.height()),
                       5000);
    } catch (const std::exception&) {
        // A hidden or minimised window keeps its old viewport; the capture is still whole.
    }
}

void WholePageCapture::EndDrawing() {
    PageScript(web_ ? web_->Page() : nullptr).Run(QString(kEndDrawingScript).arg(savedStyle_));
}

void WholePageCapture::DrawTile(QImage& page, const CaptureTile& tile, int viewHeight,
                                const BandRequest& band, const BandRequest* next) {
    PageScript(web_->Page()).WaitUntil(QString("window.orbiskFrame === %1").arg(band.serial));
    const QImage grab = GrabShowingMarker(QSize(cssWidth_, viewHeight), band.colour,
                                          next ? &next->script : nullptr);

    const qreal ratio = page.devicePixelRatio();
    const int firstRow = int(std::lround(tile.top * ratio));
    const int lastRow = std::min(int(std::lround((tile.top + tile.height) * ratio)), page.height());
    const int bytes = std::min(page.bytesPerLine(), grab.bytesPerLine());
    if (grab.height() < lastRow - firstRow || grab.width() < page.width()) {
        throw std::runtime_error("ページの描画を取得できませんでした。");
    }
    for (int y = firstRow; y < lastRow; ++y) {
        std::memcpy(page.scanLine(y), grab.constScanLine(y - firstRow), size_t(bytes));
    }
}

QImage WholePageCapture::GrabShowingMarker(const QSize& viewSize, quint32 colour,
                                           const QString* nextBand) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!web_) {
            throw std::runtime_error("キャプチャ中にページが閉じられました。");
        }
        QWebEngineView* view = web_->View();
        drawingViewSize_ = view->size();
        // The marker's corner alone is cheap to grab; the whole view only once it shows.
        const QRect corner(viewSize.width() - kMarkerSize, viewSize.height() - kMarkerSize,
                           kMarkerSize, kMarkerSize);
        if (ShowsMarker(view->grab(corner).toImage(), colour)) {
            // The engine draws the next band while this one is copied: its frame can only
            // reach the view once the event loop runs again, after the grab.
            if (nextBand) {
                web_->Page()->runJavaScript(*nextBand, QWebEngineScript::ApplicationWorld);
                nextBand = nullptr;
            }
            QImage grab = view->grab(QRect(QPoint(0, 0), viewSize)).toImage();
            if (grab.format() != QImage::Format_RGB32 &&
                grab.format() != QImage::Format_ARGB32_Premultiplied &&
                grab.format() != QImage::Format_ARGB32) {
                grab.convertTo(QImage::Format_RGB32);
            }
            if (ShowsMarker(grab, colour)) {
                return grab;
            }
        }
        if (clock.elapsed() > kGrabTimeoutMs) {
            throw std::runtime_error(
                "ページの描画が確認できないため、キャプチャできませんでした。");
        }
        PageScript::Pause(5);
    }
}

}  // namespace orbisk::capture
