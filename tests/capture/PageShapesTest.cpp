#include <QImage>
#include <QWebEngineView>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "capture/WholePageCapture.h"
#include "support/PageShapes.h"
#include "support/PixelRuns.h"
#include "support/TempDir.h"

// Pages shaped as today's sites are, captured from the window and checked on the picture's
// pixels against the layout a reader scrolling the window sees.
namespace orbisk::test {
namespace {

using capture::CapturedPage;
using capture::WholePageCapture;
using namespace shapes;

class PageShapes : public CaptureFixture {
protected:
    // The capture's rows down column x.
    static std::vector<PixelRun> Column(const QImage& image, int x) {
        return ColumnRuns(image.height(), [&](int y) { return uint32_t(image.pixel(x, y)); });
    }

    int WindowHeight() { return Script("innerHeight").toInt(); }
    int ScrollHeight() { return Script("document.documentElement.scrollHeight").toInt(); }
};

TEST_F(PageShapes, ViewportSizedSectionsKeepTheWindowsHeightAndEveryBlockIsThere) {
    // 30 blocks make a page of several bands, 2 one that the view takes at once.
    for (const int blocks : {2, 30}) {
        SCOPED_TRACE(blocks);
        const QString path = QString("/landing-%1.html").arg(blocks);
        ASSERT_NO_FATAL_FAILURE(Load(path, QByteArray::fromStdString(LandingPage(blocks))));
        const int windowHeight = WindowHeight();
        const int scrollHeight = ScrollHeight();

        WholePageCapture capture(Browser());
        const CapturedPage page = capture.CaptureWholePage();
        const QImage& image = page.Image();
        EXPECT_EQ(image.height(), scrollHeight);
        EXPECT_EQ(Column(image, 100), LandingRuns(windowHeight, blocks));
        // The page's scripts saw the window's size throughout, and heard of no resize.
        EXPECT_EQ(Script("+document.documentElement.dataset.tallest").toInt(), windowHeight);
        EXPECT_EQ(Script("+document.documentElement.dataset.resizes").toInt(), 0);

        capture.RestorePageStyle();
        EXPECT_EQ(ScrollHeight(), scrollHeight);
        EXPECT_EQ(Script("[innerHeight, getComputedStyle(document.getElementById('banner'))"
                         ".position, document.querySelector('.hero').style.cssText]")
                      .toList(),
                  (QVariantList{windowHeight, "fixed", ""}));
    }
}

TEST_F(PageShapes, APageThatGrowsWhileItIsDrawnIsCapturedWhole) {
    // The page adds three blocks the second time its last block comes into view: the first is
    // the scroll for late content, the second the band that draws it.
    const std::string grow =
        "<script>let sightings = 0;"
        "const last = document.querySelectorAll('.block')[19];"
        "new IntersectionObserver(entries => {"
        "  if (entries.some(e => e.isIntersecting) && ++sightings === 2) {"
        "    for (let i = 20; i < 23; ++i) {"
        "      const block = document.createElement('div');"
        "      block.style.cssText = 'height:1000px;background:' + colours[i];"
        "      document.body.appendChild(block);"
        "    }"
        "  }"
        "}).observe(last);</script>";
    std::string colours = "<script>const colours = [";
    for (int block = 0; block < 23; ++block) {
        // Appended piece by piece: GCC 12 warns, wrongly, of overlapping copies in "'" + string.
        colours.append("'").append(Css(BlockColour(block))).append("',");
    }
    colours += "];</script>";
    ASSERT_NO_FATAL_FAILURE(
        Load("/growing.html", QByteArray::fromStdString(Document("Growing", "body{margin:0}",
                                                                 Blocks(20) + colours + grow))));

    WholePageCapture capture(Browser());
    const CapturedPage page = capture.CaptureWholePage();
    std::vector<PixelRun> expected;
    for (int block = 0; block < 23; ++block) {
        AddRun(expected, block * kBlockHeight, (block + 1) * kBlockHeight, BlockColour(block));
    }
    EXPECT_EQ(Column(page.Image(), 10), expected);
    capture.RestorePageStyle();
}

TEST_F(PageShapes, AnApplicationShellIsOpenedOutWithItsBarOnce) {
    const std::string bar =
        "height:" + std::to_string(kHeader) + "px;background:" + Css(kHeaderColour);
    const struct {
        const char* name;
        std::string style;
        std::string body;
    } shells[] = {
        {"fixed bar, main placed under it",
         "html,body{height:100%;margin:0;overflow:hidden}.bar{position:fixed;top:0;left:0;"
         "right:0;" +
             bar + "}main{position:absolute;top:" + std::to_string(kHeader) +
             "px;bottom:0;left:0;right:0;overflow-y:auto}",
         "<div class=\"bar\"></div><main>" + Blocks(20) + "</main>"},
        {"column of a bar and a main that takes the rest",
         "html,body{height:100%;margin:0}body{display:flex;flex-direction:column;overflow:hidden}"
         ".bar{flex:none;" +
             bar + "}main{flex:1;overflow-y:scroll;min-height:0}",
         "<div class=\"bar\"></div><main>" + Blocks(20) + "</main>"},
    };
    int index = 0;
    for (const auto& shell : shells) {
        SCOPED_TRACE(shell.name);
        const QString path = QString("/shell-%1.html").arg(index++);
        ASSERT_NO_FATAL_FAILURE(
            Load(path, QByteArray::fromStdString(Document("Shell", shell.style, shell.body))));
        Script("document.querySelector('main').scrollTop = 1234");

        WholePageCapture capture(Browser());
        const CapturedPage page = capture.CaptureWholePage();
        std::vector<PixelRun> expected;
        AddRun(expected, 0, kHeader, kHeaderColour);
        for (int block = 0; block < 20; ++block) {
            AddRun(expected, kHeader + block * kBlockHeight, kHeader + (block + 1) * kBlockHeight,
                   BlockColour(block));
        }
        EXPECT_EQ(Column(page.Image(), 10), expected);

        capture.RestorePageStyle();
        EXPECT_EQ(Script("[document.querySelector('main').scrollTop, "
                         "document.querySelector('main').style.cssText, "
                         "document.body.style.cssText]")
                      .toList(),
                  (QVariantList{1234, "", ""}));
    }
}

TEST_F(PageShapes, RevealsAndALateWebFontAreCapturedFinished) {
    // Blocks fade and slide in when they are seen, as many landing pages do, taking longer than
    // the capture's own steps: once, or each time they come into view again (then in every band
    // as it is drawn). A line of full blocks is set in a web font that the page asks for once it
    // has loaded and the server sends late, hidden until it comes: DejaVu Sans Mono, which every
    // Qt install has (fontconfig's configuration depends on fonts-dejavu-core).
    server_.Serve("/late.ttf", [] {
        HttpServer::Response font(QByteArray::fromStdString(ReadBytes(
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")),
                                  "font/ttf");
        font.delayMs = 2500;
        return font;
    }());
    const struct {
        const char* name;
        const char* onSight;
    } reveals[] = {
        {"once",
         "if (e.isIntersecting) { e.target.classList.add('in'); seen.unobserve(e.target); }"},
        {"each time", "e.target.classList.toggle('in', e.isIntersecting);"},
    };
    for (const auto& reveal : reveals) {
        SCOPED_TRACE(reveal.name);
        const std::string script =
            std::string(
                "<script>"
                "const face = new FontFace('Late', 'url(/late.ttf)', {display: 'block'});"
                "document.fonts.add(face);"
                "addEventListener('load', () => setTimeout(() => face.load()));"
                "const seen = new IntersectionObserver(entries => entries.forEach(e => {") +
            reveal.onSight +
            "}));"
            "document.querySelectorAll('.block').forEach(b => seen.observe(b));"
            "</script>";
        const QString path = QString("/reveal-%1.html").arg(&reveal - reveals);
        ASSERT_NO_FATAL_FAILURE(Load(
            path, QByteArray::fromStdString(Document(
                      "Reveal",
                      "body{margin:0}.line{font:80px/100px Late;color:#000;height:100px}"
                      ".block{opacity:0;transform:translateY(60px);"
                      "transition:opacity 2.5s,transform 2.5s}.block.in{opacity:1;transform:none}",
                      "<div class=\"line\">\u2588\u2588\u2588</div>" + Blocks(12) + script))));

        WholePageCapture capture(Browser());
        const CapturedPage page = capture.CaptureWholePage();
        const QImage& image = page.Image();
        std::vector<PixelRun> expected;
        for (int block = 0; block < 12; ++block) {
            AddRun(expected, 100 + block * kBlockHeight, 100 + (block + 1) * kBlockHeight,
                   BlockColour(block));
        }
        const std::vector<PixelRun> column = Column(image, image.width() - 10);
        ASSERT_FALSE(column.empty());
        EXPECT_EQ(std::vector<PixelRun>(column.begin() + 1, column.end()), expected);
        EXPECT_EQ(QColor(image.pixel(20, 50)).name(), "#000000");
        EXPECT_EQ(capture.Unfinished().animations, 0);
        EXPECT_FALSE(capture.Unfinished().fonts);
        capture.RestorePageStyle();
    }
}

TEST_F(PageShapes, BlocksAScrollHandlerFillsInAreThereHoweverItIsSet) {
    // Blocks stay white until a scroll handler sees their top near the window's: a listener on
    // the window, one on the document in the capture phase, the window's onscroll property and
    // the body's onscroll attribute, as pages that load their content late set them.
    const std::string fill =
        "const fill = () => document.querySelectorAll('.late').forEach(b => {"
        "  if (b.getBoundingClientRect().top < 300) b.style.background = b.dataset.colour;"
        "});";
    const struct {
        const char* name;
        std::string body;
        std::string script;
    } handlers[] = {
        {"listener", "<body>", "addEventListener('scroll', fill);"},
        {"captured", "<body>", "document.addEventListener('scroll', fill, true);"},
        {"property", "<body>", "window.onscroll = fill;"},
        {"attribute", "<body onscroll=\"fill()\">", ""},
    };
    std::string blocks;
    for (int block = 0; block < 12; ++block) {
        blocks += "<div class=\"late\" data-colour=\"" + Css(BlockColour(block)) +
                  "\" style=\"height:" + std::to_string(kBlockHeight) + "px\"></div>";
    }
    for (const auto& handler : handlers) {
        SCOPED_TRACE(handler.name);
        const QString path = QString("/scrolled-%1.html").arg(&handler - handlers);
        ASSERT_NO_FATAL_FAILURE(
            Load(path, QByteArray::fromStdString(
                           "<!doctype html><html><head><title>Scrolled</title><style>body{margin:0}"
                           "</style></head>" +
                           handler.body + blocks + "<script>" + fill + handler.script +
                           "</script></body></html>")));

        WholePageCapture capture(Browser());
        const CapturedPage page = capture.CaptureWholePage();
        std::vector<PixelRun> expected;
        for (int block = 0; block < 12; ++block) {
            AddRun(expected, block * kBlockHeight, (block + 1) * kBlockHeight, BlockColour(block));
        }
        EXPECT_EQ(Column(page.Image(), 10), expected);
        capture.RestorePageStyle();
    }
}

TEST_F(PageShapes, APageThatWatchesNoScrollingIsNotScrolledThrough) {
    // The page notes on every frame how far down it has been scrolled; it has no observer, no
    // scroll handler and nothing loaded lazily, so nothing on it would come of the scroll.
    ASSERT_NO_FATAL_FAILURE(Load(
        "/unwatched.html",
        QByteArray::fromStdString(Document(
            "Unwatched", "body{margin:0}",
            Blocks(5) + "<script>const seen = document.documentElement.dataset; seen.deepest = 0;"
                        "const note = () => {"
                        "  seen.deepest = Math.max(+seen.deepest, scrollY);"
                        "  requestAnimationFrame(note);"
                        "};"
                        "note();</script>"))));

    WholePageCapture capture(Browser());
    const CapturedPage page = capture.CaptureWholePage();
    std::vector<PixelRun> expected;
    for (int block = 0; block < 5; ++block) {
        AddRun(expected, block * kBlockHeight, (block + 1) * kBlockHeight, BlockColour(block));
    }
    EXPECT_EQ(Column(page.Image(), 10), expected);
    EXPECT_EQ(Script("+document.documentElement.dataset.deepest").toInt(), 0);
    capture.RestorePageStyle();
}

TEST_F(PageShapes, TheBodyMarginAndPlacedElementsStandWhereTheWindowShowsThem) {
    // The heading's margin collapses with the body's; one element is placed from the bottom of
    // the first screen, another fixed there.
    std::string paragraphs;
    for (int i = 0; i < 200; ++i) {
        paragraphs += "<p>Paragraph " + std::to_string(i) + "</p>";
    }
    ASSERT_NO_FATAL_FAILURE(Load(
        "/margin.html",
        QByteArray::fromStdString(Document(
            "Margin",
            "#mark{height:20px;background:#0000ff}"
            "#placed{position:absolute;bottom:0;left:0;width:30px;height:30px;"
            "background:#ff0000}"
            "#fixed{position:fixed;bottom:40px;left:0;width:30px;height:20px;background:#00ff00}",
            "<h1>Heading</h1>" + paragraphs +
                "<div id=\"mark\"></div><div id=\"placed\"></div><div id=\"fixed\"></div>"))));
    const int scrollHeight = ScrollHeight();
    const int mark = Script("document.getElementById('mark').getBoundingClientRect().top").toInt();
    const int windowHeight = WindowHeight();

    WholePageCapture capture(Browser());
    const CapturedPage page = capture.CaptureWholePage();
    const QImage& image = page.Image();
    EXPECT_EQ(image.height(), scrollHeight);
    std::vector<PixelRun> expected;
    AddRun(expected, 0, mark, 0xffffff);
    AddRun(expected, mark, mark + 20, 0x0000ff);
    AddRun(expected, mark + 20, scrollHeight, 0xffffff);
    EXPECT_EQ(Column(image, 500), expected);
    std::vector<PixelRun> left;
    AddRun(left, 0, windowHeight - 60, 0xffffff);
    AddRun(left, windowHeight - 60, windowHeight - 40, 0x00ff00);
    AddRun(left, windowHeight - 40, windowHeight - 30, 0xffffff);
    AddRun(left, windowHeight - 30, windowHeight, 0xff0000);
    AddRun(left, windowHeight, scrollHeight, 0xffffff);
    EXPECT_EQ(Column(image, 4), left);
    capture.RestorePageStyle();
}

// A side menu kept out of the window (left: -310px) slides in whenever its left changes, as its
// transition says: placing it where it stands must not set that off, or the capture shows it
// open over the page.
TEST_F(PageShapes, AFixedElementWithATransitionStaysWhereTheWindowShowsIt) {
    std::string paragraphs;
    for (int i = 0; i < 100; ++i) {
        paragraphs += "<p>Paragraph " + std::to_string(i) + "</p>";
    }
    ASSERT_NO_FATAL_FAILURE(
        Load("/drawer.html",
             QByteArray::fromStdString(Document(
                 "Drawer",
                 "body{margin:0}p{margin:0 0 0 400px}"
                 "#drawer{position:fixed;top:0;left:-310px;width:300px;height:100%;"
                 "background:#ff0000;transition:left 400ms ease}"
                 "#bar{position:sticky;top:0;height:20px;background:#0000ff;transition:top 400ms}",
                 "<div id=\"bar\"></div>" + paragraphs + "<div id=\"drawer\"></div>"))));
    const int scrollHeight = ScrollHeight();

    WholePageCapture capture(Browser());
    const CapturedPage page = capture.CaptureWholePage();
    std::vector<PixelRun> expected;
    AddRun(expected, 0, 20, 0x0000ff);
    AddRun(expected, 20, scrollHeight, 0xffffff);
    EXPECT_EQ(Column(page.Image(), 10), expected);
    capture.RestorePageStyle();
}

}  // namespace
}  // namespace orbisk::test
