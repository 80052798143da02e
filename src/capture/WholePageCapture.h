#pragma once

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <bitset>
#include <functional>
#include <optional>
#include <vector>

#include "capture/CapturedPage.h"
#include "capture/core/BandColourCount.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureTiling.h"
#include "capture/core/UnfinishedContent.h"

class QImage;
class BrowserView;

namespace orbisk::browser {
class PageScript;
class PageScriptError;
class ScriptStop;
}  // namespace orbisk::browser

namespace orbisk::capture {

// Captures the whole document shown in a browser control into one bitmap, laid out as it is in
// the window. The engine's view is taken out of its layout and enlarged (30 pixels taller than
// what it draws, the extra rows carrying a marker that proves the engine has drawn the new
// frame) and drawn into the picture's own rows in device pixels; tall pages band by band, the
// page scrolled under the view.
//
// The page keeps the layout it has in the window: while the view is enlarged its scripts see the
// window's size and hear no resize, and the elements the enlarged view resized (lengths in vh,
// boxes as tall as the window) are held to the size they had. Scrolling and borders are switched
// off, a page that scrolls one large element instead of itself (an application's shell) has
// that element opened out, and elements fixed to the window or sticky are shown once, where they
// stand with the page at its top. A page whose size changes while it is drawn is drawn again.
//
// Before it is measured, the page is made to load the images and frames it leaves for when they
// are scrolled into view (scrolled through in a view several screens tall, then put back, when
// it has such elements or frames or its scripts watch it being scrolled), and
// they, its web fonts and its animations that end are waited for, at most kDeferredContentMs in
// all; the capture then goes on with what has arrived and Unfinished() says what had not.
//
// RestorePageStyle puts back the inline values the page had, its lazy loading, its scroll
// positions and its view of the viewport. A failing capture restores everything itself; an
// object destroyed with the style still changed restores it too. A page that stops answering,
// is closed or whose renderer ends is asked nothing more: the capture fails at once with that
// reason and puts back only the view.
class WholePageCapture {
public:
    struct BandRequest;
    using StatusText = std::function<void(const QString&)>;
    // The error for a page of this size in device pixels, when its capture could not be used.
    using SizeLimit = std::function<std::optional<CaptureError>(int width, int height)>;

    // How long a capture waits, in all, for what the page loads only once it is scrolled to.
    static constexpr int kDeferredContentMs = 10000;

    explicit WholePageCapture(BrowserView& web, StatusText status = {});
    // A limit of the caller's own, checked with the others once the page is measured.
    void SetSizeLimit(SizeLimit limit) { sizeLimit_ = std::move(limit); }
    // For a page that is closed once it is captured, whatever the outcome: nothing is put back
    // unless RestorePageStyle is called, which spares the engine another frame and a page that
    // failed more waiting.
    void ThrowPageAwayAfter() { throwPageAway_ = true; }
    // The time the capture may take; every wait on the page ends with it. None by default.
    void SetDeadline(QDeadlineTimer deadline) { deadline_ = deadline; }
    // Lets the user stop the capture: its waits let the user's input through, and once stop is
    // stopped the capture ends with CaptureError's Stopped and puts the page back.
    void SetStop(const browser::ScriptStop* stop) { stop_ = stop; }
    // For a capture that is written as a PNG: its colours are counted band by band while the
    // engine draws the next, and come with the captured page.
    void CountColoursWhileDrawing() { countColours_ = true; }
    // Work of the caller's own on the page once its deferred content is in, just before it is
    // laid out for drawing, with the viewport held. reservedMs of the deadline is the work's: the
    // time for deferred content is counted without it.
    void SetBeforeLayout(std::function<void()> work, qint64 reservedMs) {
        beforeLayout_ = std::move(work);
        beforeLayoutMs_ = reservedMs;
    }
    // The part of the page the picture keeps, in layout pixels, asked of the caller once the page
    // is laid out for drawing (document is its size then); the whole page when not set. Only the
    // bands that hold it are drawn, and the format's size limit applies to it alone. It may raise
    // CaptureError.
    using Area = std::function<QRect(const QSize& document)>;
    void SetArea(Area area) { area_ = std::move(area); }
    ~WholePageCapture();
    WholePageCapture(const WholePageCapture&) = delete;
    WholePageCapture& operator=(const WholePageCapture&) = delete;

    // Raises CaptureError with the user's message: a page over the size limits (nothing is drawn
    // then), a page without a body, an engine that does not draw, a page closed, ended or not
    // answering, a deadline passed.
    CapturedPage CaptureWholePage();
    void RestorePageStyle();

    // What the page was still loading or animating when the capture stopped waiting for it, and
    // whether the page itself was still loading while it was drawn.
    UnfinishedContent Unfinished() const { return content_; }

    // The view's size, in device-independent pixels, while the engine drew the last band.
    QSize DrawingViewSize() const { return drawingViewSize_; }

private:
    // What the capture changed, each put back in one place (UndoChanges), in this order.
    enum class Change { Drawing, ViewDetached, Style, Loading, Viewport, Count };

    browser::PageScript Script() const;
    void Changed(Change change) { changes_.set(size_t(change)); }
    bool Has(Change change) const { return changes_.test(size_t(change)); }
    void UndoChanges();
    void Undo(Change change);
    // Ends a capture that failed: what it changed is put back unless the page is thrown away.
    void GiveUp();
    // The page drawn whole, drawn again while its size changes under the drawing.
    CapturedPage DrawChangingPage();

    void HoldViewport();
    void LoadDeferredContent();
    // Runs LoadDeferredContent.js, scrolling from the row given unless scroll is false.
    QVariantMap ScrollForDeferredContent(bool scroll, int from);
    void FinishAnimations();
    // Which elements' layout ChangePageStyle notes: the few that show whether the page's layout
    // follows the view's height, or every one, to hold them to it.
    enum class Notes { Few, Every };
    QSize ChangePageStyle(Notes notes = Notes::Few);
    QSize EnlargeKeepingLayout(QSize document);
    // The document's size once it was drawn, and whether the root and body kept their sizes.
    struct DrawnSize {
        QSize size;
        bool boxesKept = false;
    };
    DrawnSize MeasureDocument(const QSize& drawn);
    std::vector<CaptureTile> PlanBands(const QSize& document) const;
    QSize ViewSizeFor(const QSize& document) const;
    void NoteWhetherLoading();
    // The rows of the bands that hold area; top is set to the first of them. colours gets their
    // colour counts when they were counted while drawn.
    QImage DrawPage(const QSize& document, const QRect& area, int* top,
                    std::optional<std::vector<imaging::ColorCell>>& colours);
    void FinishDrawing();
    void DetachView(const QSize& size);
    void EnlargeView(const QSize& size);
    void PutViewBack();
    // Draws the band into the rows of page, whose first row is the document's row pageTop.
    void DrawTile(QImage& page, int pageTop, const CaptureTile& tile, const QSize& viewSize,
                  const BandRequest& band, const BandRequest* next, BandColourCount* colours);
    void WaitUntilDrawn(const BandRequest& band, bool first);
    void DrawShowingMarker(QImage& rows, const QSize& viewSize, quint32 colour,
                           const QJsonObject* nextBand);
    void EndDrawing();
    void Report(const QString& text);

    QPointer<BrowserView> web_;
    StatusText status_;
    const browser::ScriptStop* stop_ = nullptr;
    // Putting the page back is never stopped.
    bool undoing_ = false;
    SizeLimit sizeLimit_;
    std::function<void()> beforeLayout_;
    qint64 beforeLayoutMs_ = 0;
    Area area_;
    std::bitset<size_t(Change::Count)> changes_;
    bool pageLost_ = false;
    bool throwPageAway_ = false;
    bool countColours_ = false;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
    // Whether the page's scripts watch it being scrolled, as HoldViewport found.
    bool watchesScrolling_ = true;
    QSize drawingViewSize_;
    UnfinishedContent content_;
    // Ends the time for deferred content, fonts and animations, counted from the capture's start.
    QDeadlineTimer settling_;
};

// The capture's error for one of the page's scripts that failed.
CaptureError CaptureErrorFor(const browser::PageScriptError& error);

}  // namespace orbisk::capture
