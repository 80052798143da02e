#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "capture/chromium/ChromiumPageCapture.h"
#include "capture/core/CaptureError.h"
#include "devtools/BrowserProcess.h"
#include "devtools/DevToolsClient.h"
#include "devtools/PageSession.h"
#include "devtools/ServedPages.h"

namespace orbisk::capture {
namespace {

using namespace std::chrono_literals;
using devtools::Deadline;
using nlohmann::json;

constexpr auto kGenerous = 60s;

using Rgb = std::array<int, 3>;

// Colours of the blocks, each far from the others.
constexpr Rgb kBlockColours[] = {{230, 25, 75},  {60, 180, 75},  {255, 225, 25}, {0, 130, 200},
                                 {245, 130, 48}, {145, 30, 180}, {70, 240, 240}};
constexpr int kBlockHeight = 700;

std::string Css(const Rgb& colour) {
    return "rgb(" + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
           std::to_string(colour[2]) + ")";
}

// Blocks of kBlockHeight rows (the last as far as height reaches) in the colours in turn: a
// block's edge seldom meets a band's, so a band drawn out of place or a row lost between two
// shows.
QByteArray BlocksPage(int height) {
    std::string html = "<!doctype html><style>body{margin:0} div{width:100%}</style><body>";
    for (int top = 0, i = 0; top < height; top += kBlockHeight, ++i) {
        html += "<div style='height:" + std::to_string(std::min(kBlockHeight, height - top)) +
                "px;background:" + Css(kBlockColours[i % std::size(kBlockColours)]) + "'></div>";
    }
    return QByteArray::fromStdString(html);
}

Rgb PixelAt(const imaging::Bitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* bgr = bitmap.ScanLine(y) + size_t(x) * 3;
    return {bgr[2], bgr[1], bgr[0]};
}

bool Near(const Rgb& seen, const Rgb& expected, int tolerance) {
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(seen[i] - expected[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

std::string Text(const Rgb& colour) {
    return Css(colour);
}

// The rows from first up to last (not included) whose pixels at the left edge, the middle and
// the right edge are all of colour; as many as there are in a row from the first.
int RowsOf(const imaging::Bitmap& bitmap, int32_t first, const Rgb& colour, int tolerance = 2) {
    int32_t y = first;
    while (y < bitmap.Height()) {
        bool all = true;
        for (const int32_t x : {0, bitmap.Width() / 2, bitmap.Width() - 1}) {
            all = all && Near(PixelAt(bitmap, x, y), colour, tolerance);
        }
        if (!all) {
            break;
        }
        ++y;
    }
    return y - first;
}

const QByteArray kHeroPage =
    "<!doctype html><style>body{margin:0} .hero{height:100vh;background:rgb(200,0,0)}"
    ".rest{height:3000px;background:rgb(0,0,200)}</style>"
    "<div class=hero></div><div class=rest></div>";

const QByteArray kShellPage =
    "<!doctype html><style>html,body{height:100%;margin:0;overflow:hidden}"
    "body{display:flex;flex-direction:column} header{flex:none;height:50px;"
    "background:rgb(0,160,0)} main{flex:1;overflow-y:auto} main div{height:3000px;"
    "background:rgb(0,0,200)}</style><header></header><main><div></div></main>";

QByteArray HeaderPage(const std::string& position) {
    return QByteArray::fromStdString(
        "<!doctype html><style>body{margin:0} header{position:" + position +
        ";top:0;left:0;right:0;height:60px;background:rgb(0,160,0);z-index:2}"
        "main{height:20000px;background:repeating-linear-gradient(rgb(250,250,250) 0 "
        "500px,rgb(220,220,220) 500px 1000px)}"
        "</style><header></header><main></main>");
}

// Styles that Qt WebEngine 6.4 (Chromium 102) does not know, each giving its block its colour
// (or, for svh, its height) only where it is understood; a block the engine does not style
// stays white, or takes no rows.
const QByteArray kModernPage = R"(<!doctype html><style>
body { margin: 0; background: rgb(255, 255, 255); }
.block { height: 200px; }
.oklch { background: oklch(62.8% 0.2577 29.23); }
.nest { & .inner { height: 200px; background: rgb(0, 128, 0); } }
.has:has(> .flag) { background: rgb(0, 0, 255); }
.wrap { container-type: inline-size; }
@container (min-width: 400px) { .query { background: rgb(255, 165, 0); } }
.mix { background: color-mix(in srgb, rgb(255, 0, 0) 50%, rgb(0, 0, 255)); }
.svh { height: 50svh; background: rgb(0, 200, 200); }
.end { height: 100px; background: rgb(0, 0, 0); }
</style>
<div class="block oklch"></div>
<div class="nest"><div class="inner"></div></div>
<div class="block has"><span class="flag"></span></div>
<div class="wrap"><div class="block query"></div></div>
<div class="block mix"></div>
<div class="svh"></div>
<div class="end"></div>)";

// More content once the reader has scrolled a good way down, as a page that loads its next part
// from a scroll handler does.
const QByteArray kScrollLoadsPage = R"(<!doctype html><style>
body { margin: 0; } .base { height: 9000px; background: rgb(240, 240, 240); }
.more { height: 1000px; background: rgb(0, 0, 200); }
</style><div class="base"></div><script>
addEventListener('scroll', () => {
    if (scrollY > 4000 && !document.querySelector('.more'))
        document.body.insertAdjacentHTML('beforeend', '<div class="more"></div>');
});
</script>)";

// A block far down that fades in once an observer sees it come into view.
const QByteArray kRevealPage = R"(<!doctype html><style>
body { margin: 0; background: rgb(255, 255, 255); } .gap { height: 12000px; }
.reveal { height: 500px; background: rgb(200, 0, 0); opacity: 0; transition: opacity 0.4s; }
.reveal.shown { opacity: 1; }
</style><div class="gap"></div><div class="reveal"></div><div class="gap"></div><script>
new IntersectionObserver(entries => entries.forEach(entry => {
    if (entry.isIntersecting)
        entry.target.classList.add('shown');
})).observe(document.querySelector('.reveal'));
</script>)";

const std::map<QString, QByteArray> kPages = {
    {"/scroll-loads", kScrollLoadsPage},
    {"/reveal", kRevealPage},
    {"/blocks-5000", BlocksPage(5000)},
    {"/blocks-20000", BlocksPage(20000)},
    {"/blocks-160000", BlocksPage(160000)},
    {"/hero", kHeroPage},
    {"/shell", kShellPage},
    {"/sticky", HeaderPage("sticky")},
    {"/fixed", HeaderPage("fixed")},
    {"/modern", kModernPage},
};

// A real headless Chromium with one page session, and the test's pages.
class ChromiumPageCaptureTest : public testing::Test {
protected:
    static ChromiumCaptureOptions Options(int32_t width, double scale = 1) {
        ChromiumCaptureOptions options;
        options.viewWidth = width;
        options.deviceScaleFactor = scale;
        options.timeout = kGenerous;
        return options;
    }

    void Load(const std::string& path, const ChromiumCaptureOptions& options) {
        ChromiumPageCapture::PreparePage(page, options, Deadline::In(kGenerous));
        const json navigated =
            page.Command("Page.navigate", {{"url", pages.Url(path)}}, Deadline::In(kGenerous));
        ASSERT_FALSE(navigated.contains("errorText")) << navigated.dump();
        page.WaitForEvent("Page.loadEventFired", {}, Deadline::In(kGenerous));
    }

    CapturedBitmap Capture(const std::string& path, const ChromiumCaptureOptions& options) {
        Load(path, options);
        return ChromiumPageCapture(page, options).Capture();
    }

    json Evaluate(const std::string& expression) {
        const json result =
            page.Command("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                         Deadline::In(kGenerous));
        EXPECT_FALSE(result.contains("exceptionDetails")) << result.dump();
        return result.at("result").value("value", json());
    }

    test::ServedPages pages{kPages};
    devtools::BrowserProcess browser;
    devtools::DevToolsClient client{browser.Transport()};
    devtools::PageSession page = devtools::PageSession::Open(client, Deadline::In(kGenerous));
};

// Every row of the picture is the colour of the block that holds it, bands and their seams
// included, at one device pixel per layout pixel and at two.
TEST_F(ChromiumPageCaptureTest, ABlockPageIsDrawnWholeRowByRow) {
    const struct {
        const char* path;
        int height;
        int width;
        double scale;
    } cases[] = {
        {"/blocks-5000", 5000, 1200, 1},
        {"/blocks-20000", 20000, 1200, 1},
        {"/blocks-5000", 5000, 600, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.width) + " x " +
                     std::to_string(c.scale));
        const CapturedBitmap picture = Capture(c.path, Options(c.width, c.scale));
        const imaging::Bitmap& bitmap = picture.Bitmap();
        ASSERT_EQ(bitmap.Width(), int32_t(c.width * c.scale));
        ASSERT_EQ(bitmap.Height(), int32_t(c.height * c.scale));
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            const int block = int(y / c.scale) / kBlockHeight;
            const Rgb expected = kBlockColours[block % std::size(kBlockColours)];
            for (const int32_t x : {0, bitmap.Width() / 2, bitmap.Width() - 1}) {
                const Rgb seen = PixelAt(bitmap, x, y);
                ASSERT_TRUE(Near(seen, expected, 2))
                    << "row " << y << " column " << x << ": " << Text(seen) << " where block "
                    << block << " is " << Text(expected);
            }
        }
    }
}

// Layouts made for the window's height keep it: a hero of 100vh is one view tall, and an
// application's shell (the page itself not scrolling, its main element scrolling instead) is
// opened out to its whole content with its top bar once.
TEST_F(ChromiumPageCaptureTest, LayoutsOfTheWindowsHeightKeepIt) {
    struct Run {
        int32_t rows;
        Rgb colour;
    };
    const struct {
        const char* path;
        std::vector<Run> runs;
    } cases[] = {
        {"/hero", {{768, {200, 0, 0}}, {3000, {0, 0, 200}}}},
        {"/shell", {{50, {0, 160, 0}}, {3000, {0, 0, 200}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CapturedBitmap picture = Capture(c.path, Options(1000));
        const imaging::Bitmap& bitmap = picture.Bitmap();
        int32_t top = 0;
        bitmap.SaveToFile(std::string("/tmp/dump") + (c.path + 1) + ".bmp");
        for (const Run& run : c.runs) {
            EXPECT_EQ(RowsOf(bitmap, top, run.colour), run.rows)
                << "from row " << top << ": " << Text(PixelAt(bitmap, 500, top));
            top += run.rows;
        }
        EXPECT_EQ(bitmap.Height(), top);
        EXPECT_EQ(Evaluate("innerHeight"), 768) << "the window's view is put back";
    }
}

// A header that pins itself (sticky) or stands in the window (fixed) is drawn once, at the
// top, over a page of several bands.
TEST_F(ChromiumPageCaptureTest, AHeaderPinnedToTheTopIsShownOnce) {
    for (const char* path : {"/sticky", "/fixed"}) {
        SCOPED_TRACE(path);
        const CapturedBitmap picture = Capture(path, Options(1200));
        const imaging::Bitmap& bitmap = picture.Bitmap();
        const int expectedHeight = std::string(path) == "/sticky" ? 20060 : 20000;
        ASSERT_EQ(bitmap.Height(), expectedHeight);
        EXPECT_EQ(RowsOf(bitmap, 0, {0, 160, 0}), 60);
        int headerRows = 0;
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            headerRows += Near(PixelAt(bitmap, bitmap.Width() / 2, y), {0, 160, 0}, 2) ? 1 : 0;
        }
        EXPECT_EQ(headerRows, 60) << "the header's rows in the whole picture";
    }
}

// Refused from the page's measure, before any band is drawn; the page is put back as it was.
TEST_F(ChromiumPageCaptureTest, APageOverTheSizeLimitIsRefusedBeforeItIsDrawn) {
    ChromiumCaptureOptions small = Options(1000);
    small.limits.maxPixels = 1000 * 4999;
    const struct {
        const char* path;
        ChromiumCaptureOptions options;
        const char* size;
    } cases[] = {
        {"/blocks-160000", Options(1200), "1,200 x 160,000 pixels"},
        {"/blocks-5000", small, "1,000 x 5,000 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Load(c.path, c.options);
        // Every band is asked for by showing the capture's marker in the page.
        Evaluate(
            "window.bandAsked = false; new MutationObserver(() => window.bandAsked = "
            "window.bandAsked || !!document.getElementById('orbisk-capture-marker'))"
            ".observe(document.documentElement, {childList: true})");
        try {
            ChromiumPageCapture(page, c.options).Capture();
            ADD_FAILURE() << "captured";
        } catch (const CaptureError& error) {
            EXPECT_EQ(error.kind(), CaptureError::Kind::Page);
            EXPECT_NE(error.English().find("too large to capture"), std::string::npos)
                << error.English();
            EXPECT_NE(error.English().find(c.size), std::string::npos) << error.English();
        }
        EXPECT_EQ(Evaluate("window.bandAsked"), false);
        EXPECT_EQ(Evaluate("innerHeight"), 768);
        EXPECT_EQ(Evaluate("document.body.getAttribute('style') || ''"), "");
        EXPECT_EQ(Evaluate("document.documentElement.getAttribute('style') || ''"), "");
    }
}

// What the page loads or shows only once it is scrolled to is in the picture, as a reader who
// scrolled through it sees it.
TEST_F(ChromiumPageCaptureTest, ContentThatComesWhenScrolledToIsDrawn) {
    const struct {
        const char* path;
        int height;
        int32_t top;
        int rows;
        Rgb colour;
    } cases[] = {
        {"/scroll-loads", 10000, 9000, 1000, {0, 0, 200}},
        {"/reveal", 24500, 12000, 500, {200, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CapturedBitmap picture = Capture(c.path, Options(1000));
        const imaging::Bitmap& bitmap = picture.Bitmap();
        ASSERT_EQ(bitmap.Height(), c.height);
        EXPECT_EQ(RowsOf(bitmap, c.top, c.colour), c.rows) << Text(PixelAt(bitmap, 500, c.top));
    }
}

// Colours in oklch() and color-mix(), a rule nested in another, :has(), a container query and
// a block 50svh tall, as Chromium 156 draws them.
TEST_F(ChromiumPageCaptureTest, APageOfModernStylesIsDrawnAsTheBrowserDrawsIt) {
    const CapturedBitmap picture = Capture("/modern", Options(800));
    const imaging::Bitmap& bitmap = picture.Bitmap();
    ASSERT_EQ(bitmap.Height(), 5 * 200 + 384 + 100);
    const struct {
        const char* style;
        int32_t top;
        int rows;
        Rgb colour;
    } blocks[] = {
        {"oklch()", 0, 200, {255, 0, 0}},         {"nesting", 200, 200, {0, 128, 0}},
        {":has()", 400, 200, {0, 0, 255}},        {"@container", 600, 200, {255, 165, 0}},
        {"color-mix()", 800, 200, {128, 0, 128}}, {"50svh", 1000, 384, {0, 200, 200}},
        {"the end", 1384, 100, {0, 0, 0}},
    };
    for (const auto& block : blocks) {
        EXPECT_EQ(RowsOf(bitmap, block.top, block.colour, 3), block.rows)
            << block.style << ": " << Text(PixelAt(bitmap, 400, block.top));
    }
}

}  // namespace
}  // namespace orbisk::capture
