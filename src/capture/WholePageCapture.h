#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "CapturedPage.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureTiling.h"

class QImage;
class BrowserView;

namespace orbisk::capture {

// Captures the whole document shown in a browser control into one bitmap. The page's scroll bars
// and body and root borders are switched off, the document's full scroll size is measured, the
// engine's view is taken out of its layout and enlarged (30 pixels taller than the document, the
// extra rows carrying a marker that proves the engine has drawn the new frame), and drawn into
// the picture's own rows in device pixels. Tall pages are drawn band by band, the document
// shifted up under the view by a transform of its body, so that elements fixed to the window
// appear once.
//
// Before it is measured, the page is made to load the images and frames it leaves for when they
// are scrolled into view (scrolled through in a view several screens tall, then put back), and
// they are waited for, at most kDeferredContentMs in all; the capture then goes on with what has
// arrived and Images() says how much had not.
//
// RestorePageStyle puts back the inline values the page had, its lazy loading and its scroll
// position. A failing capture restores everything itself; an object destroyed with the style
// still changed restores it too.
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
    // For a page that is closed once it is captured: a capture that succeeds leaves the view
    // enlarged and the page as it was drawn, which spares the engine another frame.
    void LeavePageDrawn() { leavePageDrawn_ = true; }
    ~WholePageCapture();
    WholePageCapture(const WholePageCapture&) = delete;
    WholePageCapture& operator=(const WholePageCapture&) = delete;

    // Raises CaptureError with the user's message: a page over the size limits (nothing is drawn
    // then), a page without a body, an engine that does not draw, a closed page; the page's own
    // scripts raise std::runtime_error when the page does not answer.
    CapturedPage CaptureWholePage();
    void RestorePageStyle();

    // The page's images and frames, and how many of them were still loading when the capture
    // stopped waiting for them.
    struct ImageLoad {
        int total = 0;
        int unfinished = 0;
    };
    ImageLoad Images() const { return images_; }

    // The view's size, in device-independent pixels, while the engine drew the last band.
    QSize DrawingViewSize() const { return drawingViewSize_; }

private:
    void LoadDeferredContent();
    QSize ChangePageStyle();
    void DetachView(const QSize& size);
    void EnlargeView(const QSize& size);
    void PutViewBack();
    void DrawTile(QImage& page, const CaptureTile& tile, int viewHeight, const BandRequest& band,
                  const BandRequest* next);
    void WaitUntilDrawn(const BandRequest& band);
    void DrawShowingMarker(QImage& rows, const QSize& viewSize, quint32 colour,
                           const QJsonObject* nextBand);
    void EndDrawing();
    void Report(const QString& text);

    QPointer<BrowserView> web_;
    StatusText status_;
    SizeLimit sizeLimit_;
    QJsonObject savedStyle_;
    bool styleChanged_ = false;
    bool loadingChanged_ = false;
    bool viewDetached_ = false;
    bool leavePageDrawn_ = false;
    int cssWidth_ = 0;
    QSize drawingViewSize_;
    ImageLoad images_;
};

}  // namespace orbisk::capture
