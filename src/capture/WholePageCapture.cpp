#include "capture/WholePageCapture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "browser/BrowserView.h"
#include "browser/PageScript.h"
#include "browser/PageScriptError.h"
#include "browser/ScriptStop.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureTiling.h"
#include "capture/core/PageMemory.h"

namespace orbisk::capture {

namespace {

// Rows added below the document; the marker lives there and they are cropped away. They hold the
// marker with room to spare at any device pixel ratio up to the scale a view may have.
constexpr int kExtraRows = 30;
// The marker's square, in CSS pixels: large enough that its middle is never blended with the page
// at the edge of a scaled drawing.
constexpr int kMarkerSize = 16;
// How far each channel of the marker's middle may stray from its colour: the compositor's colour
// conversion may move a channel by a step or two, while the marker before it differs by far more.
constexpr int kMarkerTolerance = 2;
// How long one band may take to be drawn with its marker before the drawing counts as failed.
constexpr int kGrabTimeoutMs = 15000;
// How long the page may take to hear of the taller view that the scroll for deferred content uses.
constexpr int kDeferredContentViewMs = 3000;
// How long the page may take to hear of its normal viewport again once the capture is over.
constexpr int kViewportAnswerMs = 5000;
// The page's answer may come a little after its own wait has ended.
constexpr int kAnswerGraceMs = 5000;
constexpr int kDeferredContentAnswerMs = WholePageCapture::kDeferredContentMs + kAnswerGraceMs;
// Animations set off by the enlarged view get at least this long, whatever the page's images
// took of the time for deferred content.
constexpr int kLeastSettlingMs = 1000;
// Rounds of holding the enlarged page to its layout before the capture takes what it has.
constexpr int kLayoutRounds = 4;
// Putting the page back has a time of its own, as the capture's may have run out.
constexpr int kUndoMs = 5000;

const QString& CaptureScript(const char* name) {
    return browser::PageScript::Resource(QString(":/orbisk/capture/") + name);
}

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
    return std::abs(qRed(seen) - qRed(colour)) <= kMarkerTolerance &&
           std::abs(qGreen(seen) - qGreen(colour)) <= kMarkerTolerance &&
           std::abs(qBlue(seen) - qBlue(colour)) <= kMarkerTolerance;
}

// The picture the whole page is drawn into, null when there is no memory for it.
QImage PageImage(int width, int height) {
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    std::unique_ptr<PageMemory> memory = PageMemory::Allocate(size_t(bytesPerLine) * height);
    if (!memory) {
        return {};
    }
    QImage image(
        memory->Data(), width, height, bytesPerLine, QImage::Format_RGB32,
        [](void* owner) { delete static_cast<PageMemory*>(owner); }, memory.get());
    if (!image.isNull()) {
        // The picture frees the memory with its last copy.
        memory.release();
    }
    return image;
}

quint32 NextMarkerSerial() {
    static quint32 serial = 0;
    return ++serial;
}

}  // namespace

// One band asked of the page: where ShowBand shifts the body to, the marker's own colour, and
// the token that tells the band's frame from the others.
struct WholePageCapture::BandRequest {
    quint32 serial;
    QRgb colour;
    QJsonObject argument;
};

namespace {

WholePageCapture::BandRequest RequestBand(int top, bool shifted, int documentHeight,
                                          int viewHeight) {
    const quint32 serial = NextMarkerSerial();
    const QRgb colour = MarkerColour(serial);
    return {serial, colour,
            QJsonObject{{"top", shifted ? top : -1},
                        {"colour", QColor(colour).name()},
                        {"token", qint64(serial)},
                        {"markerSize", kMarkerSize},
                        {"documentHeight", documentHeight},
                        {"viewHeight", viewHeight}}};
}

// The picture's top rows, as many as a page of this height in layout pixels has.
QImage TopRows(const QImage& page, int height) {
    const qreal ratio = page.devicePixelRatio();
    QImage top = page.copy(0, 0, page.width(), int(std::lround(height * ratio)));
    top.setDevicePixelRatio(ratio);
    return top;
}

// The part of the page that the caller asked for, as far as the document reaches.
QRect KeptArea(const QRect& area, const QSize& document) {
    const QRect kept = area.intersected(QRect(QPoint(0, 0), document));
    if (kept.isEmpty()) {
        throw CaptureError("指定した範囲はページの外にあります。",
                           "The part of the page to capture lies outside the page.");
    }
    return kept;
}

// The part of the picture of the document's rows from top down that shows area (in layout
// pixels), as far as the document reaches.
QImage AreaOf(const QImage& page, int top, const QRect& area, const QSize& document) {
    const QRect kept = KeptArea(area, document).translated(0, -top);
    const qreal ratio = page.devicePixelRatio();
    const QRect pixels(
        QPoint(int(std::lround(kept.left() * ratio)), int(std::lround(kept.top() * ratio))),
        QPoint(int(std::lround((kept.right() + 1) * ratio)) - 1,
               int(std::lround((kept.bottom() + 1) * ratio)) - 1));
    QImage part = page.copy(pixels.intersected(page.rect()));
    part.setDevicePixelRatio(ratio);
    return part;
}

// The document's size as a script measured it.
QSize ScriptSize(const QVariantMap& answer) {
    if (answer.isEmpty()) {
        throw CaptureError("このページには本文がないため、キャプチャできません。",
                           "The page has no body to capture.");
    }
    return QSize(answer.value("width").toInt(), answer.value("height").toInt());
}

QJsonObject SizeArgument(const QSize& size) {
    return QJsonObject{{"width", size.width()}, {"height", size.height()}};
}

}  // namespace

CaptureError CaptureErrorFor(const browser::PageScriptError& error) {
    using Kind = browser::PageScriptError::Kind;
    switch (error.kind()) {
        case Kind::PageClosed:
            return CaptureError("キャプチャ中にページが閉じられました。",
                                "The page was closed during the capture.",
                                CaptureError::Kind::PageClosed);
        case Kind::RendererEnded:
            return CaptureError(
                "ページを表示していたプロセスが終了したため、キャプチャできませんでした。",
                "The process that ran the page ended (it crashed or ran out of memory), so the "
                "page could not be captured.",
                CaptureError::Kind::RendererEnded);
        case Kind::NoAnswer:
            return CaptureError("ページが応答しないためキャプチャできませんでした。",
                                "The page stopped answering, so it could not be captured.",
                                CaptureError::Kind::NoAnswer);
        case Kind::NotSettled:
            break;
        case Kind::Moved:
            return CaptureError("ページが別のアドレスへ移ったため、キャプチャできませんでした。",
                                "The page went on to another address while it was captured.",
                                CaptureError::Kind::Moved);
        case Kind::Stopped:
            return CaptureError("キャプチャを中止しました。", "The capture was stopped.",
                                CaptureError::Kind::Stopped);
        case Kind::OutOfTime:
            return CaptureError("時間内にキャプチャできませんでした。",
                                "The page stopped answering, or could not be captured in the "
                                "time it had.",
                                CaptureError::Kind::OutOfTime);
    }
    return CaptureError("ページの描画が終わらないためキャプチャできませんでした。",
                        "The page did not finish drawing, so it could not be captured.");
}

namespace {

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
    if (throwPageAway_) {
        return;
    }
    try {
        UndoChanges();
    } catch (const std::exception&) {
        // Nothing more can be put back.
    }
}

browser::PageScript WholePageCapture::Script() const {
    return browser::PageScript(web_ ? web_->Page() : nullptr, browser::PageScript::World::Program,
                               deadline_, undoing_ ? nullptr : stop_);
}

void WholePageCapture::UndoChanges() {
    const QDeadlineTimer captureDeadline = deadline_;
    deadline_ = QDeadlineTimer(kUndoMs);
    undoing_ = true;
    for (const Change change : {Change::Drawing, Change::ViewDetached, Change::Style,
                                Change::Loading, Change::Viewport}) {
        if (!Has(change)) {
            continue;
        }
        try {
            Undo(change);
        } catch (const browser::PageScriptError& error) {
            pageLost_ = pageLost_ || !error.PageAnswers();
        }
        changes_.reset(size_t(change));
    }
    undoing_ = false;
    deadline_ = captureDeadline;
}

void WholePageCapture::Undo(Change change) {
    // A page that no longer answers gets its view back, and nothing it would have to run.
    if (pageLost_ && change != Change::ViewDetached) {
        return;
    }
    switch (change) {
        case Change::Drawing:
            EndDrawing();
            break;
        case Change::ViewDetached:
            PutViewBack();
            break;
        case Change::Style:
            Script().Run(CaptureScript("RestorePageStyle.js"));
            break;
        case Change::Loading:
            Script().Run(CaptureScript("RestoreLoading.js"));
            break;
        case Change::Viewport:
            if (web_) {
                web_->Page()->ReleaseViewport(deadline_);
            }
            break;
        case Change::Count:
            break;
    }
}

void WholePageCapture::Report(const QString& text) {
    if (status_) {
        status_(text);
    }
}

CapturedPage WholePageCapture::CaptureWholePage() {
    if (!web_) {
        throw CaptureError("キャプチャするページがありません。", "There is no page to capture.");
    }
    WaitCursor waitCursor;
    Report("ページをキャプチャしています...");
    try {
        try {
            CapturedPage page = DrawChangingPage();
            FinishDrawing();
            return page;
        } catch (const browser::PageScriptError& error) {
            throw CaptureErrorFor(error);
        }
    } catch (const CaptureError& error) {
        pageLost_ = pageLost_ || error.PageLost();
        GiveUp();
        throw;
    } catch (...) {
        GiveUp();
        throw;
    }
}

void WholePageCapture::GiveUp() {
    if (!throwPageAway_) {
        UndoChanges();
    }
    Report(QString());
}

CapturedPage WholePageCapture::DrawChangingPage() {
    HoldViewport();
    // A capture given little time keeps half of it for drawing; the time the caller's own work
    // takes is not the page's to settle in. A negative time would never expire.
    settling_ =
        QDeadlineTimer(deadline_.isForever()
                           ? kDeferredContentMs
                           : std::clamp<qint64>((deadline_.remainingTime() - beforeLayoutMs_) / 2,
                                                0, kDeferredContentMs));
    LoadDeferredContent();
    FinishAnimations();
    if (beforeLayout_) {
        beforeLayout_();
    }
    QSize document = ChangePageStyle();
    for (int attempt = 1;; ++attempt) {
        document = EnlargeKeepingLayout(document);
        const QRect area = area_ ? area_(document) : QRect(QPoint(0, 0), document);
        NoteWhetherLoading();
        int top = 0;
        std::optional<std::vector<imaging::ColorCell>> colours;
        QImage page = DrawPage(document, area, &top, colours);
        NoteWhetherLoading();
        const DrawnSize now = MeasureDocument(document);
        if (now.size.width() == document.width() && now.size.height() < document.height() &&
            now.boxesKept) {
            // Only what overflowed the page's boxes moved up (a reveal at the bottom took back
            // its offset): every row was drawn, and the rows below it are left out.
            page = TopRows(page, std::max(now.size.height() - top, 0));
            document = now.size;
            colours.reset();
        }
        if (now.size == document) {
            if (area_) {
                return CapturedPage(AreaOf(page, top, area, document));
            }
            return CapturedPage(std::move(page), std::move(colours));
        }
        if (attempt == kDrawingAttempts) {
            throw KeptChangingSizeError();
        }
        // The page grew or shrank while it was drawn: its layout is noted again at the
        // window's size and drawn as it is now.
        EndDrawing();
        PutViewBack();
        document = ChangePageStyle();
    }
}

void WholePageCapture::FinishDrawing() {
    if (!throwPageAway_) {
        EndDrawing();
        PutViewBack();
    }
    Report(QString());
}

// A page still loading is drawn as far as it has come; the user asked for it now, and is told.
void WholePageCapture::NoteWhetherLoading() {
    content_.page = content_.page || (web_ && web_->Busy());
}

QImage WholePageCapture::DrawPage(const QSize& document, const QRect& area, int* top,
                                  std::optional<std::vector<imaging::ColorCell>>& colours) {
    QWebEngineView* view = web_->View();
    const qreal ratio = view->devicePixelRatioF();
    const QRect kept = area_ ? KeptArea(area, document) : QRect(QPoint(0, 0), document);
    const std::vector<CaptureTile> all = PlanBands(document);
    const bool shifted = all.size() > 1;
    // Only the bands that hold the area are drawn, into a picture of their rows alone. A page
    // without rows has no bands, and is refused for its size below.
    const std::vector<CaptureTile> tiles =
        area_ ? TilesCovering(all, kept.top(), kept.top() + kept.height()) : all;
    *top = tiles.empty() ? 0 : tiles.front().top;
    const int rows = tiles.empty() ? 0 : tiles.back().top + tiles.back().height - *top;
    const int width = int(std::lround(document.width() * ratio));
    const int height = int(std::lround(rows * ratio));
    if (const auto error = CaptureSizeError(width, height)) {
        throw *error;
    }
    if (const auto error = sizeLimit_ ? sizeLimit_(int(std::lround(kept.width() * ratio)),
                                                   int(std::lround(kept.height() * ratio)))
                                      : std::nullopt) {
        throw *error;
    }
    QImage page = PageImage(width, height);
    if (page.isNull()) {
        throw CaptureError("メモリが足りないため、このページをキャプチャできません。",
                           "There is not enough memory to capture this page.");
    }
    page.setDevicePixelRatio(ratio);
    // Declared after the page, whose rows its thread reads: should the drawing fail, the thread
    // is joined first. A part of the page is cut out of its bands, and counted as it is.
    std::optional<BandColourCount> count;
    if (countColours_ && !area_) {
        count.emplace(page.height());
    }
    const QSize viewSize = ViewSizeFor(document);
    EnlargeView(viewSize);
    BandRequest band =
        RequestBand(tiles.front().top, shifted, document.height(), viewSize.height());
    Changed(Change::Drawing);
    Script().Run(CaptureScript("ShowBand.js"), band.argument);
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (shifted) {
            Report(QString("ページをキャプチャしています... (%1/%2)").arg(i + 1).arg(tiles.size()));
        }
        std::optional<BandRequest> next;
        if (i + 1 < tiles.size()) {
            next = RequestBand(tiles[i + 1].top, shifted, document.height(), viewSize.height());
        }
        DrawTile(page, *top, tiles[i], viewSize, band, next ? &*next : nullptr,
                 count ? &*count : nullptr);
        if (next) {
            band = *next;
        }
    }
    if (count) {
        colours = count->Take();
    }
    return page;
}

std::vector<CaptureTile> WholePageCapture::PlanBands(const QSize& document) const {
    const qreal ratio = web_->View()->devicePixelRatioF();
    const int width = int(std::lround(document.width() * ratio));
    // Bands are planned in device pixels, the page scrolled in layout pixels.
    return PlanTiles(document.height(),
                     WholeDeviceRows(std::max(1, int(TileHeightFor(width) / ratio)), ratio));
}

QSize WholePageCapture::ViewSizeFor(const QSize& document) const {
    const std::vector<CaptureTile> tiles = PlanBands(document);
    const int rows = tiles.size() > 1 ? tiles.front().height : document.height();
    return QSize(document.width(), rows + kExtraRows);
}

QSize WholePageCapture::EnlargeKeepingLayout(QSize document) {
    for (int round = 0; round < kLayoutRounds; ++round) {
        EnlargeView(ViewSizeFor(document));
        const QVariantMap answer =
            Script().Run(CaptureScript("KeepLayout.js"), SizeArgument(document)).toMap();
        if (answer.value("noteEvery").toBool()) {
            // The page's layout follows the view's height: every element is noted at the
            // window's size, to be held to it.
            PutViewBack();
            document = ChangePageStyle(Notes::Every);
            continue;
        }
        const QSize held = ScriptSize(answer);
        if (held == document) {
            break;
        }
        document = held;
    }
    return document;
}

WholePageCapture::DrawnSize WholePageCapture::MeasureDocument(const QSize& drawn) {
    const QVariantMap answer =
        Script().Run(CaptureScript("MeasureDocument.js"), SizeArgument(drawn)).toMap();
    return {ScriptSize(answer), answer.value("boxesKept").toBool()};
}

void WholePageCapture::HoldViewport() {
    Changed(Change::Viewport);
    watchesScrolling_ = web_->Page()->HoldViewport(deadline_);
}

void WholePageCapture::FinishAnimations() {
    const int timeoutMs = int(std::max<qint64>(settling_.remainingTime(), kLeastSettlingMs));
    const QVariantMap answer =
        Script()
            .Await(CaptureScript("FinishAnimations.js"), QJsonObject{{"timeoutMs", timeoutMs}},
                   timeoutMs + kAnswerGraceMs)
            .toMap();
    content_.animations = answer.value("animations").toInt();
    content_.fonts = !answer.value("fonts", true).toBool();
}

QSize WholePageCapture::ChangePageStyle(Notes notes) {
    Changed(Change::Style);
    return ScriptSize(
        Script()
            .Run(CaptureScript("ChangePageStyle.js"), QJsonObject{{"every", notes == Notes::Every}})
            .toMap());
}

void WholePageCapture::LoadDeferredContent() {
    QWebEngineView* view = web_->View();
    const qreal ratio = view->devicePixelRatioF();
    const int rows = int(DeferredContentRowsFor(int(std::lround(view->width() * ratio))) / ratio);
    const QVariantMap position = Script().Run(CaptureScript("ScrollPosition.js")).toMap();
    // Scrolling through the page loads nothing on a page that neither watches it nor has
    // elements the engine loads as they come into view, and costs a frame for every screen.
    const bool scroll = position.value("scrolls").toBool() &&
                        (watchesScrolling_ || position.value("loadsLate").toBool());
    const bool taller = rows > view->height() && scroll;
    if (taller) {
        // The scroll then covers more of the page at each step. Should the engine not take the
        // size (a window being closed), the page scrolls in the steps of the size it has.
        DetachView(QSize(view->width(), rows));
        Script().TryAwait(CaptureScript("ViewportSize.js"), SizeArgument(view->size()),
                          kDeferredContentViewMs);
    }
    Changed(Change::Loading);
    QVariantMap answer = ScrollForDeferredContent(scroll, 0);
    bool checked = answer.value("checked").toBool();
    if (taller) {
        PutViewBack();
        // The taller view could not scroll as far down as the window can: the page's last
        // screens are scrolled through again at the window's size, for the scroll handlers that
        // look for what comes into the window.
        const int reached = answer.value("reached").toInt();
        if (scroll && reached > 0 && reached >= answer.value("bottom").toInt() &&
            !settling_.hasExpired()) {
            answer = ScrollForDeferredContent(true, reached);
            checked = checked && answer.value("checked").toBool();
        }
        Script().Run(CaptureScript("ScrollTo.js"), QJsonObject::fromVariantMap(position));
    }
    content_.imagesTotal = answer.value("total").toInt();
    content_.images = answer.value("unfinished").toInt();
    content_.imagesUnchecked = !checked;
}

QVariantMap WholePageCapture::ScrollForDeferredContent(bool scroll, int from) {
    return Script()
        .Await(CaptureScript("LoadDeferredContent.js"),
               QJsonObject{
                   {"timeoutMs", settling_.remainingTime()}, {"scroll", scroll}, {"from", from}},
               kDeferredContentAnswerMs)
        .toMap();
}

void WholePageCapture::RestorePageStyle() {
    UndoChanges();
}

void WholePageCapture::DetachView(const QSize& size) {
    QWebEngineView* view = web_->View();
    web_->layout()->removeWidget(view);
    Changed(Change::ViewDetached);
    view->setGeometry(QRect(QPoint(0, 0), size));
}

void WholePageCapture::EnlargeView(const QSize& size) {
    DetachView(size);
    Script().Await(CaptureScript("ViewportSize.js"), SizeArgument(size));
}

void WholePageCapture::PutViewBack() {
    changes_.reset(size_t(Change::ViewDetached));
    if (!web_) {
        return;
    }
    QWebEngineView* view = web_->View();
    static_cast<QBoxLayout*>(web_->layout())->insertWidget(0, view);
    web_->layout()->activate();
    view->update();
    // The page's scroll position can only be put back once the engine has the normal size.
    const QSize normal = view->size();
    if (pageLost_) {
        return;
    }
    try {
        Script().Await(CaptureScript("ViewportSize.js"), SizeArgument(normal), kViewportAnswerMs);
    } catch (const browser::PageScriptError& error) {
        // A hidden or minimised window keeps its old viewport; the capture is still whole.
        if (!error.PageAnswers()) {
            throw;
        }
    }
}

void WholePageCapture::EndDrawing() {
    changes_.reset(size_t(Change::Drawing));
    Script().Run(CaptureScript("EndDrawing.js"));
}

void WholePageCapture::DrawTile(QImage& page, int pageTop, const CaptureTile& tile,
                                const QSize& viewSize, const BandRequest& band,
                                const BandRequest* next, BandColourCount* colours) {
    WaitUntilDrawn(band, tile.top == pageTop);
    const qreal ratio = page.devicePixelRatio();
    const int firstRow = int(std::lround((tile.top - pageTop) * ratio));
    const int lastRow =
        std::min(int(std::lround((tile.top + tile.height - pageTop) * ratio)), page.height());
    // The view draws straight into the page's own rows for this band: no copy of a band-sized
    // picture in between.
    QImage rows(page.scanLine(firstRow), page.width(), lastRow - firstRow, page.bytesPerLine(),
                page.format());
    rows.setDevicePixelRatio(ratio);
    DrawShowingMarker(rows, viewSize, band.colour, next ? &next->argument : nullptr);
    if (colours) {
        colours->Add(imaging::Bitmap::View32(page.width(), lastRow - firstRow,
                                             page.scanLine(firstRow), page.bytesPerLine()),
                     firstRow);
    }
}

void WholePageCapture::WaitUntilDrawn(const BandRequest& band, bool first) {
    // Reveals a band sets off run to their end before it is drawn, within what is left of the
    // time for deferred content; the first band, which the enlarged view may have set off, gets
    // a little more.
    const qint64 settleMs =
        std::max<qint64>(settling_.remainingTime(), first ? kLeastSettlingMs : 0);
    const QVariant drawn =
        Script().Await(CaptureScript("BandDrawn.js"),
                       QJsonObject{{"token", band.argument["token"]}, {"settleMs", settleMs}},
                       int(settleMs) + browser::PageScript::kTimeoutMs);
    if (drawn.typeId() != QMetaType::QVariantMap) {
        throw CaptureError("ページの描画が終わらないためキャプチャできませんでした。",
                           "The page did not finish drawing, so it could not be captured.");
    }
    content_.animations = std::max(content_.animations, drawn.toMap().value("animations").toInt());
}

void WholePageCapture::DrawShowingMarker(QImage& rows, const QSize& viewSize, quint32 colour,
                                         const QJsonObject* nextBand) {
    const QDeadlineTimer deadline(kGrabTimeoutMs);
    const QRect band(QPoint(0, 0), rows.deviceIndependentSize().toSize());
    // The marker's corner alone is cheap to grab; the whole band is drawn only once it shows.
    const QRect corner(viewSize.width() - kMarkerSize, viewSize.height() - kMarkerSize, kMarkerSize,
                       kMarkerSize);
    for (;;) {
        if (!web_) {
            throw CaptureError("キャプチャ中にページが閉じられました。",
                               "The page was closed during the capture.");
        }
        QWebEngineView* view = web_->View();
        drawingViewSize_ = view->size();
        if (view->width() < band.width() || view->height() < band.height()) {
            throw CaptureError("ページの描画を取得できませんでした。",
                               "The drawing of the page could not be taken.");
        }
        if (ShowsMarker(view->grab(corner).toImage(), colour)) {
            // The engine draws the next band while this one is taken: its frame can only reach
            // the view once the event loop runs again.
            if (nextBand) {
                Script().Start(CaptureScript("ShowBand.js"), *nextBand);
                nextBand = nullptr;
            }
            // Copied as they are: the rows may hold an earlier try at this band, and a copy
            // costs less than blending the view's opaque frame over them.
            {
                QPainter painter(&rows);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                view->render(&painter, QPoint(), QRegion(band));
            }
            if (ShowsMarker(view->grab(corner).toImage(), colour)) {
                return;
            }
        }
        // The view can only show something new once the engine has drawn another frame. A page
        // that no longer answers (its scripts busy for good) has hung, and fails as such.
        const auto unconfirmed = [] {
            return CaptureError(
                "ページの描画が確認できないため、キャプチャできませんでした。",
                "The drawing of the page could not be confirmed, so it could not be captured.");
        };
        if (deadline.hasExpired()) {
            throw unconfirmed();
        }
        try {
            Script().Await(CaptureScript("NextFrame.js"), {}, int(deadline.remainingTime()));
        } catch (const browser::PageScriptError& error) {
            if (error.kind() != browser::PageScriptError::Kind::NotSettled) {
                throw;
            }
            throw unconfirmed();
        }
    }
}

}  // namespace orbisk::capture
