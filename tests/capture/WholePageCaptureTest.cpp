/*
 * Loads small pages into the fixture's browser, captures each as one picture and compares pixels
 * with positions worked out from the page's markup. The capture works on the live page, so the
 * tests also guard the page itself: they read inline styles, scroll position or attributes with
 * Script, capture, call RestorePageStyle on the same WholePageCapture and read them again. A
 * refused capture is the exception, since the page must then be unchanged without that call. The
 * Unfinished report is read from the capture object, not from the picture.
 */
#include <QImage>
#include <QWebEngineView>
#include <stdexcept>

#include "CaptureFixture.h"
#include "capture/WholePageCapture.h"
#include "support/LazyImagesPage.h"
#include "support/PageShapes.h"
#include "support/PixelRuns.h"

namespace orbisk::test {
namespace {

using capture::CapturedPage;
using capture::WholePageCapture;

class WholePage : public CaptureFixture {
protected:
    // The caller keeps the WholePageCapture, because Unfinished and RestorePageStyle are needed
    // after the picture is made. The checks are EXPECT, not ASSERT, as a function that returns a
    // value cannot stop with ASSERT; a mismatch is recorded and the page still comes back.
    CapturedPage Capture(WholePageCapture& capture) {
        CapturedPage page = capture.CaptureWholePage();
        EXPECT_EQ(page.AsBitmap().Width(), page.Image().width());
        EXPECT_EQ(page.AsBitmap().Height(), page.Image().height());
        EXPECT_EQ(page.AsBitmap().BitsPerPixel(), 32);
        return page;
    }

    // True only when the view starts at the control's top left corner and has its full size, so a
    // view left enlarged or shifted by a capture is noticed.
    bool ViewFillsItsControl() { return Browser().View()->geometry() == Browser().rect(); }
};

// QImage::pixel gives an opaque pixel with alpha 0xff, so the alpha is set here to let the two be
// compared directly.
QRgb BandColour(int band) {
    return 0xff000000 | shapes::BlockColour(band);
}

// Colour bands of 1,000 px, a header fixed to the window and a sticky bar in band 5.
QByteArray BandedPage(int bands) {
    // The header is out of the flow and takes no height, so band 0 still starts at row 0. It
    // covers columns 0 to 99, which is why the tests look for it in column 50.
    QByteArray body =
        "<div style=\"position:fixed;top:0;left:0;width:100px;height:40px;"
        "background:#ff00ff\"></div>";
    for (int band = 0; band < bands; ++band) {
        body +=
            "<div style=\"height:1000px;background:" + QColor(BandColour(band)).name().toUtf8() +
            "\">";
        // A sticky element cannot leave its parent, so the bar belongs in rows 5000 to 5029 of the
        // picture. Its margin puts it in columns 200 to 299, clear of the header. Pages of five
        // bands or fewer have no bar.
        if (band == 5) {
            body +=
                "<div style=\"position:sticky;top:0;margin-left:200px;width:100px;"
                "height:30px;background:#00ffff\"></div>";
        }
        body += "</div>";
    }
    // Without the body's margin, band n covers exactly rows n * 1000 to n * 1000 + 999.
    return HtmlPage("Bands", body, "<style>body{margin:0}</style>");
}

// The rows of column x that have the colour, as [first, last) runs.
std::vector<std::pair<int, int>> RunsOf(const QImage& image, int x, QRgb colour) {
    std::vector<std::pair<int, int>> runs;
    const auto column =
        ColumnRuns(image.height(), [&](int y) { return uint32_t(image.pixel(x, y)); });
    for (const PixelRun& run : column) {
        // The runs are compared without alpha, so the alpha that qRgb puts into the wanted colour
        // is masked off; with it no run would ever match.
        if (run.colour == (colour & 0xffffff)) {
            runs.push_back({run.first, run.last});
        }
    }
    return runs;
}

TEST_F(WholePage, PageWiderAndTallerThanTheWindowGivesItsFullScrollSize) {
    ASSERT_NO_FATAL_FAILURE(Load(
        "/big.html",
        HtmlPage("Big",
                 "<div style=\"position:relative;width:2000px;height:3000px;background:#00ff00\">"
                 "<div style=\"position:absolute;left:0;top:0;width:50px;height:50px;"
                 "background:#0000ff\"></div>"
                 "<div style=\"position:absolute;right:0;bottom:0;width:50px;height:50px;"
                 "background:#ff0000\"></div></div>")));
    WholePageCapture capture(Browser());
    const CapturedPage page = Capture(capture);
    // As the window scrolls it: the body's margins above, below and on the left; on the right
    // the wide block overflows the window-wide body, which has no margin past it.
    ASSERT_EQ(page.Image().width(), 2008);
    // 8 + 3000 + 8 rows. Both sizes are asserted, as the pixel reads below are only valid inside
    // the picture.
    ASSERT_EQ(page.Image().height(), 3016);
    const QImage& image = page.Image();
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    // The middle of the blue square, which starts at the margin and covers 8 to 57 both ways.
    EXPECT_EQ(image.pixel(8 + 25, 8 + 25), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1000, 1500), qRgb(0, 255, 0));
    // The middle of the red square: column 1983 of 1958 to 2007, row 2983 of 2958 to 3007. A
    // picture cut short or shifted at its far corner fails here.
    EXPECT_EQ(image.pixel(2008 - 25, 3016 - 8 - 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2008 - 3, 3016 - 3), qRgb(255, 255, 255));
    EXPECT_TRUE(ViewFillsItsControl());
    capture.RestorePageStyle();
}

TEST_F(WholePage, TallPagesHaveEveryBandOnceWithFixedAndStickyElementsOnce) {
    // Three bands have no sticky bar; a hundred make 100,000 rows, still under the limit that the
    // last test goes over.
    for (const int bands : {3, 40, 100}) {
        SCOPED_TRACE(bands);
        ASSERT_NO_FATAL_FAILURE(Load(QString("/bands-%1.html").arg(bands), BandedPage(bands)));
        // Counted before the capture, so that an element left behind in the body shows up as a
        // higher number afterwards.
        const int bodyChildren = Script("document.body.children.length").toInt();
        WholePageCapture capture(Browser());
        const CapturedPage page = Capture(capture);
        capture.RestorePageStyle();
        // The page is as it was: unshifted, with nothing of the capture's left in it.
        EXPECT_EQ(Script("[document.body.style.cssText, document.body.children.length, scrollY]")
                      .toList(),
                  (QVariantList{"", bodyChildren, 0}));
        const QImage& image = page.Image();
        ASSERT_EQ(image.height(), bands * 1000);
        // Near the right edge, away from the header and the sticky bar, so only the bands' own
        // colours are expected.
        const int x = image.width() - 10;
        int wrong = 0;
        // Stops a badly wrong picture from flooding the log. The count is looked at between bands,
        // so up to seven failures can be reported: four, then three more from the next band.
        for (int band = 0; band < bands && wrong < 5; ++band) {
            // The first and last rows catch a seam that is off by a single row, which the middle
            // row would miss. For band 7 these are rows 7000, 7500 and 7999.
            for (const int y : {band * 1000, band * 1000 + 500, band * 1000 + 999}) {
                if (image.pixel(x, y) != BandColour(band)) {
                    ADD_FAILURE() << "band " << band << " row " << y << " has "
                                  << QColor(image.pixel(x, y)).name().toStdString();
                    ++wrong;
                }
            }
        }
        using Runs = std::vector<std::pair<int, int>>;
        // The whole list of runs is compared, so a header drawn again further down fails as an
        // extra run and a cut one as a shorter run.
        EXPECT_EQ(RunsOf(image, 50, qRgb(255, 0, 255)), (Runs{{0, 40}}));
        EXPECT_EQ(RunsOf(image, 250, qRgb(0, 255, 255)), (bands > 5 ? Runs{{5000, 5030}} : Runs{}));
        EXPECT_TRUE(ViewFillsItsControl());
    }
}

TEST_F(WholePage, RestoresTheInlineStylesAndTheScrollPosition) {
    // The inline styles mix an !important priority, a single border side and shorthands, so
    // putting back only the plain values would change the text compared below.
    ASSERT_NO_FATAL_FAILURE(Load(
        "/styled.html",
        "<!doctype html><html style=\"overflow-y: scroll !important; border-left-style: "
        "dashed\"><head><title>Styled</title></head><body style=\"overflow: visible; border: 3px "
        "dotted red; margin: 0\"><div style=\"width:3000px;height:5000px\"></div></body></html>"));
    Script("window.scrollTo(100, 1234)");
    const QString styles = "[document.body.style.cssText, document.documentElement.style.cssText]";
    // Read back from the browser and not copied from the markup, because cssText comes out in the
    // browser's own spelling.
    const QStringList before = Script(styles).toStringList();
    // Makes sure the scroll took effect on both axes; otherwise the last check could pass without
    // anything having been restored.
    ASSERT_EQ(Script("[scrollX, scrollY]").toList(), (QVariantList{100, 1234}));

    WholePageCapture capture(Browser());
    const CapturedPage page = Capture(capture);
    EXPECT_EQ(page.Image().size(), QSize(3000, 5000));
    // Neither the body's border nor the root's scroll bar is drawn: the picture is the page's
    // content, and white where the content has nothing.
    EXPECT_EQ(page.Image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(page.Image().pixel(2999, 4999), qRgb(255, 255, 255));

    capture.RestorePageStyle();
    EXPECT_EQ(Script("document.body.children.length").toInt(), 1);
    EXPECT_EQ(Script(styles).toStringList(), before);
    EXPECT_EQ(Script("[scrollX, scrollY]").toList(), (QVariantList{100, 1234}));
}

TEST_F(WholePage, LateImagesAreAllInTheCaptureAndThePageIsPutBack) {
    using Lazy = LazyImagesPage;
    Lazy::Serve(server_, "/lazy.html", "/lazy");
    ASSERT_NO_FATAL_FAILURE(Open("/lazy.html"));
    Script("window.scrollTo(0, 1234)");
    const QString before = Script(Lazy::kLoadingAttributes).toString();

    WholePageCapture capture(Browser());
    const CapturedPage page = Capture(capture);
    const QImage& image = page.Image();
    // The rows down to the last position checked must exist before their pixels are read.
    ASSERT_GE(image.height(), Lazy::kFrame * Lazy::kSpacing);
    for (int i = 0; i <= Lazy::kFrame; ++i) {
        const QPoint middle = Lazy::Middle(i);
        EXPECT_EQ(QColor(image.pixel(middle)).name().toStdString(),
                  QColor(Lazy::Colour(i)).name().toStdString())
            << "image " << i;
    }
    // The broken image is as finished as the others.
    EXPECT_EQ(capture.Unfinished().imagesTotal, Lazy::kImagesAndFrames);
    EXPECT_EQ(capture.Unfinished().images, 0);

    capture.RestorePageStyle();
    EXPECT_EQ(Script(Lazy::kLoadingAttributes).toString(), before);
    EXPECT_EQ(Script("[scrollX, scrollY]").toList(), (QVariantList{0, 1234}));
}

// The page's own scripts answer the lazy-loading switch, in the page's world: switching the first
// image takes the attribute off the second, which the check then finds without one. A check that
// could not finish says so instead of taking every image as loaded.
TEST_F(WholePage, ImagesThatCouldNotBeCheckedAreNotTakenAsLoaded) {
    // The callback runs as soon as the loading attribute changes. It also runs while the first
    // image is being parsed, but the second does not exist yet, so the null check leaves the page
    // intact until the capture makes its switch.
    const QByteArray head =
        "<script>customElements.define('taking-img', class extends HTMLImageElement {"
        "  static get observedAttributes() { return ['loading']; }"
        "  attributeChangedCallback() {"
        "    const other = document.getElementById('second');"
        "    if (other && other !== this) other.removeAttribute('loading');"
        "  }"
        "}, {extends: 'img'});</script>";
    const QByteArray body =
        "<img is=\"taking-img\" id=\"first\" loading=\"lazy\" width=\"10\" height=\"10\">"
        "<img id=\"second\" loading=\"lazy\" width=\"10\" height=\"10\">"
        "<div style=\"height:3000px\"></div>";
    ASSERT_NO_FATAL_FAILURE(Load("/unchecked.html", HtmlPage("Unchecked", body, head)));

    WholePageCapture capture(Browser());
    // The picture is not needed here; the test is about what the capture reports of itself.
    Capture(capture);
    EXPECT_TRUE(capture.Unfinished().imagesUnchecked);
    EXPECT_TRUE(capture.Unfinished().Any());
    capture.RestorePageStyle();
}

TEST_F(WholePage, PageOverTheLimitIsRefusedAndLeftAsItWas) {
    // With no body margin the page is exactly 160,000 rows high, the number looked for in the
    // message.
    ASSERT_NO_FATAL_FAILURE(
        Load("/huge.html", HtmlPage("Huge", "<div style=\"height:160000px\"></div>",
                                    "<style>body{margin:0}</style>")));
    const QString styles = "[document.body.style.cssText, document.documentElement.style.cssText]";
    const QStringList before = Script(styles).toStringList();
    WholePageCapture capture(Browser());
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it must name
    // both the limit and this page's height.
    try {
        capture.CaptureWholePage();
        ADD_FAILURE() << "a page of 160,000 px was captured";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("150,000"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("160,000"), std::string::npos) << e.what();
    }
    // RestorePageStyle is deliberately not called: the refusal itself has to leave the page as it
    // was.
    EXPECT_EQ(Script(styles).toStringList(), before);
    EXPECT_TRUE(ViewFillsItsControl());
}

}  // namespace
}  // namespace orbisk::test
