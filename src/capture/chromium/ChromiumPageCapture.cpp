#include "capture/chromium/ChromiumPageCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "capture/chromium/BandPng.h"
#include "capture/chromium/CaptureScripts.h"
#include "capture/core/CaptureError.h"
#include "devtools/Base64.h"
#include "devtools/DevToolsError.h"

namespace orbisk::capture {

namespace {

using devtools::Deadline;
using devtools::DevToolsError;
using nlohmann::json;

// Rows added below the band in the enlarged view; ShowBand's marker lives there, and the
// screenshot's clip leaves them out.
constexpr int32_t kExtraRows = 30;
constexpr int kMarkerSize = 16;
// Rounds of holding the enlarged page to its layout before the capture takes what it has.
constexpr int kLayoutRounds = 4;
// Animations set off by the enlarged view get at least this long, whatever the page's images
// took of the time for deferred content.
constexpr int64_t kLeastSettlingMs = 1000;
// The page's answer may come a little after its own wait has ended.
constexpr std::chrono::milliseconds kAnswerGrace{5000};
// Putting the page back has a time of its own, as the capture's may have run out.
constexpr std::chrono::milliseconds kUndoTime{5000};

CaptureError CaptureErrorFor(const DevToolsError& error) {
    switch (error.kind()) {
        case DevToolsError::Kind::BrowserEnded:
            return CaptureError(
                "ページを表示していたブラウザが終了したため、キャプチャできませんでした。",
                std::string("The browser that ran the page ended, so the page could not be "
                            "captured: ") +
                    error.what(),
                CaptureError::Kind::RendererEnded);
        case DevToolsError::Kind::Timeout:
            return CaptureError("時間内にキャプチャできませんでした。",
                                "The page stopped answering, or could not be captured in the "
                                "time it had.",
                                CaptureError::Kind::OutOfTime);
        default:
            return CaptureError(
                "ブラウザがキャプチャに応じませんでした: " + std::string(error.what()),
                std::string("The browser could not capture the page: ") + error.what());
    }
}

// A colour for each band's marker, never the one before it.
std::string MarkerColour(uint32_t serial) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned((serial * 53 + 17) % 256),
                  unsigned((serial * 101 + 80) % 256), unsigned((serial * 199 + 160) % 256));
    return text;
}

uint32_t NextBandSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

json SizeArgument(int32_t width, int32_t height) {
    return {{"width", width}, {"height", height}};
}

}  // namespace

void ChromiumPageCapture::PreparePage(devtools::PageSession& page,
                                      const ChromiumCaptureOptions& options, Deadline deadline) {
    page.Command("Page.enable", {}, deadline);
    page.Command("Page.addScriptToEvaluateOnNewDocument",
                 {{"source", std::string(CaptureScript("ViewportGuard.js"))}}, deadline);
    page.Command("Emulation.setDeviceMetricsOverride",
                 {{"width", options.viewWidth},
                  {"height", options.viewHeight},
                  {"deviceScaleFactor", options.deviceScaleFactor},
                  {"mobile", false}},
                 deadline);
}

ChromiumPageCapture::ChromiumPageCapture(devtools::PageSession& page,
                                         ChromiumCaptureOptions options)
    : page_(page),
      options_(options),
      deadline_(Deadline::In(options.timeout)),
      settling_(Deadline::In(options.settleTimeout)),
      pagesWorld_(PageWorld::PagesOwn(page)) {}

CapturedBitmap ChromiumPageCapture::Capture() {
    deadline_ = Deadline::In(options_.timeout);
    settling_ = Deadline::In(options_.settleTimeout).Min(deadline_);
    bool browserLost = false;
    try {
        try {
            CapturedBitmap picture = CaptureChangingPage();
            UndoChanges();
            return picture;
        } catch (const DevToolsError& error) {
            browserLost = error.kind() != DevToolsError::Kind::Protocol;
            throw CaptureErrorFor(error);
        }
    } catch (...) {
        if (!browserLost) {
            try {
                UndoChanges();
            } catch (const std::exception&) {
                // Nothing more can be put back; the capture's own error says why it failed.
            }
        }
        throw;
    }
}

CapturedBitmap ChromiumPageCapture::CaptureChangingPage() {
    ownWorld_ = PageWorld::CapturesOwn(page_, deadline_);
    SetView({options_.viewWidth, options_.viewHeight});
    changes_.viewport = true;
    const json held = pagesWorld_.Call("HoldViewport.js", json::object(), deadline_);
    LoadDeferredContent(!held.is_object() || held.value("watchesScrolling", true));
    FinishAnimations();
    Size document = ChangePageStyle(false);
    for (int attempt = 1;; ++attempt) {
        document = EnlargeKeepingLayout(document);
        CapturedBitmap picture = DrawPage(document);
        const DrawnSize now = MeasureDocument(document);
        if (now.size.width == document.width && now.size.height < document.height &&
            now.boxesKept) {
            // Only what overflowed the page's boxes moved up (a reveal at the bottom took back
            // its offset): every row was drawn, and the rows below it are left out.
            picture.KeepTopRows(DevicePixels(std::max(now.size.height, 1)));
            return picture;
        }
        if (now.size == document) {
            return picture;
        }
        if (attempt == kDrawingAttempts) {
            throw KeptChangingSizeError();
        }
        // The page grew or shrank while it was drawn: its layout is noted again at the
        // window's size and drawn as it is now.
        EndDrawing();
        PutViewBack();
        document = ChangePageStyle(false);
    }
}

void ChromiumPageCapture::UndoChanges() {
    deadline_ = Deadline::In(kUndoTime);
    if (changes_.drawing) {
        EndDrawing();
    }
    if (changes_.viewEnlarged) {
        PutViewBack();
    }
    if (changes_.style) {
        changes_.style = false;
        ownWorld_->Call("RestorePageStyle.js", json::object(), deadline_);
    }
    if (changes_.loading) {
        changes_.loading = false;
        ownWorld_->Call("RestoreLoading.js", json::object(), deadline_);
    }
    if (changes_.viewport) {
        changes_.viewport = false;
        pagesWorld_.Call("ReleaseViewport.js", json::object(), deadline_);
    }
}

int64_t ChromiumPageCapture::SettlingMs(int64_t least) const {
    return std::max<int64_t>(settling_.PollMilliseconds(), least);
}

void ChromiumPageCapture::LoadDeferredContent(bool watchesScrolling) {
    const int32_t rows = int32_t(DeferredContentRowsFor(DevicePixels(options_.viewWidth)) /
                                 options_.deviceScaleFactor);
    const json position = ownWorld_->Call("ScrollPosition.js", json::object(), deadline_);
    // Scrolling through the page loads nothing on a page that neither watches it nor has
    // elements the engine loads as they come into view, and costs a frame for every screen.
    const bool scroll = position.value("scrolls", false) &&
                        (watchesScrolling || position.value("loadsLate", false));
    const bool taller = scroll && rows > options_.viewHeight;
    if (taller) {
        // The scroll then covers more of the page at each step.
        EnlargeView({options_.viewWidth, rows});
    }
    changes_.loading = true;
    json answer = ScrollForDeferredContent(scroll, 0);
    bool checked = answer.value("checked", false);
    if (taller) {
        PutViewBack();
        // The taller view could not scroll as far down as the window can: the page's last
        // screens are scrolled through again at the window's size, for the scroll handlers that
        // look for what comes into the window.
        const int32_t reached = answer.value("reached", 0);
        if (reached > 0 && reached >= answer.value("bottom", 0) && !settling_.Passed()) {
            answer = ScrollForDeferredContent(true, reached);
            checked = checked && answer.value("checked", false);
        }
        ownWorld_->Call("ScrollTo.js", position, deadline_);
    }
    content_.imagesTotal = answer.value("total", 0);
    content_.images = answer.value("unfinished", 0);
    content_.imagesUnchecked = !checked;
}

json ChromiumPageCapture::ScrollForDeferredContent(bool scroll, int32_t from) {
    const int64_t timeoutMs = SettlingMs();
    return ownWorld_->Call(
        "LoadDeferredContent.js", {{"timeoutMs", timeoutMs}, {"scroll", scroll}, {"from", from}},
        Deadline::In(std::chrono::milliseconds(timeoutMs) + kAnswerGrace).Min(deadline_));
}

void ChromiumPageCapture::FinishAnimations() {
    const int64_t timeoutMs = SettlingMs(kLeastSettlingMs);
    const json answer = ownWorld_->Call(
        "FinishAnimations.js", {{"timeoutMs", timeoutMs}},
        Deadline::In(std::chrono::milliseconds(timeoutMs) + kAnswerGrace).Min(deadline_));
    content_.animations = answer.value("animations", 0);
    content_.fonts = !answer.value("fonts", true);
}

ChromiumPageCapture::Size ChromiumPageCapture::ChangePageStyle(bool noteEvery) {
    changes_.style = true;
    const json answer = ownWorld_->Call("ChangePageStyle.js", {{"every", noteEvery}}, deadline_);
    if (!answer.is_object()) {
        throw CaptureError("このページには本文がないため、キャプチャできません。",
                           "The page has no body to capture.");
    }
    return {answer.value("width", 0), answer.value("height", 0)};
}

ChromiumPageCapture::Size ChromiumPageCapture::EnlargeKeepingLayout(Size document) {
    for (int round = 0; round < kLayoutRounds; ++round) {
        EnlargeView(ViewSizeFor(document));
        const json answer = ownWorld_->Call(
            "KeepLayout.js", SizeArgument(document.width, document.height), deadline_);
        if (!answer.is_object()) {
            throw CaptureError("このページには本文がないため、キャプチャできません。",
                               "The page has no body to capture.");
        }
        if (answer.value("noteEvery", false)) {
            // The page's layout follows the view's height: every element is noted at the
            // window's size, to be held to it.
            PutViewBack();
            document = ChangePageStyle(true);
            continue;
        }
        const Size held{answer.value("width", 0), answer.value("height", 0)};
        if (held == document) {
            break;
        }
        document = held;
    }
    return document;
}

ChromiumPageCapture::DrawnSize ChromiumPageCapture::MeasureDocument(const Size& expected) {
    const json answer = ownWorld_->Call("MeasureDocument.js",
                                        SizeArgument(expected.width, expected.height), deadline_);
    if (!answer.is_object()) {
        throw CaptureError("このページには本文がないため、キャプチャできません。",
                           "The page has no body to capture.");
    }
    return {{answer.value("width", 0), answer.value("height", 0)},
            answer.value("boxesKept", false)};
}

int32_t ChromiumPageCapture::DevicePixels(double layoutPixels) const {
    return int32_t(std::lround(layoutPixels * options_.deviceScaleFactor));
}

std::vector<CaptureTile> ChromiumPageCapture::PlanBands(const Size& document) const {
    const double ratio = options_.deviceScaleFactor;
    // Bands are planned in device pixels, the page scrolled in layout pixels.
    return PlanTiles(
        document.height,
        WholeDeviceRows(std::max(1, int(TileHeightFor(DevicePixels(document.width)) / ratio)),
                        ratio));
}

ChromiumPageCapture::Size ChromiumPageCapture::ViewSizeFor(const Size& document) const {
    const std::vector<CaptureTile> tiles = PlanBands(document);
    const int32_t rows = tiles.size() > 1 ? tiles.front().height : document.height;
    return {document.width, rows + kExtraRows};
}

CapturedBitmap ChromiumPageCapture::DrawPage(const Size& document) {
    const std::vector<CaptureTile> tiles = PlanBands(document);
    const int32_t rows = tiles.empty() ? 0 : tiles.back().top + tiles.back().height;
    const int32_t width = DevicePixels(document.width);
    const int32_t height = DevicePixels(rows);
    if (const auto error = CaptureSizeError(width, height, options_.limits)) {
        throw *error;
    }
    CapturedBitmap picture = CapturedBitmap::Allocate(width, height);
    if (picture.Empty()) {
        throw CaptureError("メモリが足りないため、このページをキャプチャできません。",
                           "There is not enough memory to capture this page.");
    }
    const Size viewSize = ViewSizeFor(document);
    EnlargeView(viewSize);
    changes_.drawing = true;
    for (const CaptureTile& tile : tiles) {
        DrawBand(picture, tile, document, viewSize, tiles.size() > 1, tile.top == tiles[0].top);
    }
    return picture;
}

void ChromiumPageCapture::DrawBand(CapturedBitmap& picture, const CaptureTile& tile,
                                   const Size& document, const Size& viewSize, bool shifted,
                                   bool first) {
    const uint32_t serial = NextBandSerial();
    ownWorld_->Call("ShowBand.js",
                    {{"top", shifted ? tile.top : -1},
                     {"colour", MarkerColour(serial)},
                     {"token", serial},
                     {"markerSize", kMarkerSize},
                     {"documentHeight", document.height},
                     {"viewHeight", viewSize.height}},
                    deadline_);
    // Reveals a band sets off run to their end before it is taken, within what is left of the
    // time for deferred content; the first band, which the enlarged view may have set off, gets
    // a little more.
    const int64_t settleMs = SettlingMs(first ? kLeastSettlingMs : 0);
    const json drawn = ownWorld_->Call(
        "BandDrawn.js", {{"token", serial}, {"settleMs", settleMs}},
        Deadline::In(std::chrono::milliseconds(settleMs) + kAnswerGrace).Min(deadline_));
    if (!drawn.is_object()) {
        throw CaptureError("ページの描画が終わらないためキャプチャできませんでした。",
                           "The page did not finish drawing, so it could not be captured.");
    }
    content_.animations = std::max(content_.animations, drawn.value("animations", 0));
    // Every band starts at the view's top row: the spacer below the document lets the last
    // scroll as far as the others.
    const json shot = page_.Command("Page.captureScreenshot",
                                    {{"format", "png"},
                                     {"optimizeForSpeed", true},
                                     {"fromSurface", true},
                                     {"captureBeyondViewport", false},
                                     {"clip",
                                      {{"x", 0},
                                       {"y", tile.top},
                                       {"width", document.width},
                                       {"height", tile.height},
                                       {"scale", 1}}}},
                                    deadline_);
    const int32_t firstRow = DevicePixels(tile.top);
    const int32_t lastRow =
        std::min(DevicePixels(tile.top + tile.height), picture.Bitmap().Height());
    imaging::Bitmap rows = picture.Rows(firstRow, lastRow - firstRow);
    DecodeBandPng(devtools::DecodeBase64(shot.at("data").get<std::string>()), rows);
}

void ChromiumPageCapture::SetView(const Size& view) {
    page_.Command("Emulation.setDeviceMetricsOverride",
                  {{"width", view.width},
                   {"height", view.height},
                   {"deviceScaleFactor", options_.deviceScaleFactor},
                   {"mobile", false}},
                  deadline_);
    ownWorld_->Call("ViewportSize.js", SizeArgument(view.width, view.height), deadline_);
}

void ChromiumPageCapture::EnlargeView(const Size& view) {
    changes_.viewEnlarged = true;
    SetView(view);
}

void ChromiumPageCapture::PutViewBack() {
    changes_.viewEnlarged = false;
    SetView({options_.viewWidth, options_.viewHeight});
}

void ChromiumPageCapture::EndDrawing() {
    changes_.drawing = false;
    ownWorld_->Call("EndDrawing.js", json::object(), deadline_);
}

}  // namespace orbisk::capture
