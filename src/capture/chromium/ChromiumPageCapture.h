#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "capture/chromium/CapturedBitmap.h"
#include "capture/chromium/PageWorld.h"
#include "capture/core/CaptureTiling.h"
#include "capture/core/UnfinishedContent.h"
#include "devtools/Deadline.h"
#include "devtools/PageSession.h"

namespace orbisk::capture {

// How a page is laid out and captured: the window's view in layout pixels, and how many device
// pixels a layout pixel takes.
struct ChromiumCaptureOptions {
    int32_t viewWidth = 1200;
    int32_t viewHeight = 768;
    double deviceScaleFactor = 1;
    CaptureLimits limits;
    // The whole capture's time; every command to the page ends with it.
    std::chrono::milliseconds timeout{60000};
    // Of that time, how long what the page loads only once it is scrolled to, its web fonts and
    // its animations that end are waited for, in all.
    std::chrono::milliseconds settleTimeout{10000};
};

// Captures the whole page a headless Chromium shows in a page session into one 24-bit bitmap,
// laid out as it is in the window's view, as the engine's capture in the window does and with
// its page scripts: the page keeps the viewport of the window while the view is enlarged to
// bands of several thousand rows (CaptureTiling), its fixed and sticky elements are shown once,
// what it loads or reveals only once scrolled to is made to come first (the page scrolled
// through in a view several screens tall, when it has lazy elements or frames or its scripts
// watch it being scrolled), it and the page's animations that end being waited for,
// and the page is moved under the view band by band, each band taken as a PNG picture and
// decoded into the page's rows. The picture is the page's scroll size at the window's view, in
// device pixels; a page over the limits is refused before anything is drawn. A page whose size
// changes while it is drawn is drawn again.
//
// The capture puts back what it changed (the page's style, its viewport, the window's view),
// whether it succeeds or fails, unless the browser no longer answers.
class ChromiumPageCapture {
public:
    // For a page about to be loaded: the window's view is set, and every document it loads gets
    // the guard that keeps resize events and intersection changes from its scripts while the
    // view is enlarged. Throws DevToolsError.
    static void PreparePage(devtools::PageSession& page, const ChromiumCaptureOptions& options,
                            devtools::Deadline deadline);

    ChromiumPageCapture(devtools::PageSession& page, ChromiumCaptureOptions options);

    // Throws CaptureError with the user's message: a page over the size limits, a page without a
    // body, no memory for the picture, a page that kept changing its size, a browser that ended,
    // refused a command or did not answer in time.
    CapturedBitmap Capture();

    // What the page was still loading or animating when the capture stopped waiting for it.
    UnfinishedContent Unfinished() const { return content_; }

private:
    struct Size {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Size&) const = default;
    };
    struct DrawnSize {
        Size size;
        bool boxesKept = false;
    };
    // What the capture changed, each put back in UndoChanges, in this order.
    struct Changes {
        bool drawing = false;
        bool viewEnlarged = false;
        bool style = false;
        bool loading = false;
        bool viewport = false;
    };

    CapturedBitmap CaptureChangingPage();
    void UndoChanges();
    void LoadDeferredContent(bool watchesScrolling);
    // Runs LoadDeferredContent.js, scrolling from the row given unless scroll is false.
    nlohmann::json ScrollForDeferredContent(bool scroll, int32_t from);
    void FinishAnimations();
    // What is left of the time for deferred content, fonts and animations, at least least.
    int64_t SettlingMs(int64_t least = 0) const;
    Size ChangePageStyle(bool noteEvery);
    Size EnlargeKeepingLayout(Size document);
    DrawnSize MeasureDocument(const Size& expected);
    std::vector<CaptureTile> PlanBands(const Size& document) const;
    Size ViewSizeFor(const Size& document) const;
    CapturedBitmap DrawPage(const Size& document);
    void DrawBand(CapturedBitmap& picture, const CaptureTile& tile, const Size& document,
                  const Size& viewSize, bool shifted, bool first);
    void SetView(const Size& view);
    void EnlargeView(const Size& view);
    void PutViewBack();
    void EndDrawing();
    int32_t DevicePixels(double layoutPixels) const;

    devtools::PageSession& page_;
    ChromiumCaptureOptions options_;
    devtools::Deadline deadline_;
    devtools::Deadline settling_;
    PageWorld pagesWorld_;
    std::optional<PageWorld> ownWorld_;
    Changes changes_;
    UnfinishedContent content_;
};

}  // namespace orbisk::capture
