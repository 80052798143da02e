#include <gtest/gtest.h>

#include <QImage>

#include "support/HttpServer.h"
#include "support/LazyImagesPage.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

// `orbisk --capture` run with no display on pages from the test's loopback server, whose event
// loop must keep running while the program waits for it.
namespace orbisk::test {
namespace {

class HeadlessLateImages : public testing::Test {
protected:
    ProgramOutcome Run(const QStringList& args) {
        return RunWithoutDisplay(QStringList{"--capture"} + args, {}, 120000);
    }

    HttpServer server_;
    TempDir dir_;
};

TEST_F(HeadlessLateImages, ArrivedImagesAreInTheFileAndMissingOnesAreCounted) {
    using Lazy = LazyImagesPage;
    const struct {
        const char* name;
        int stuck;
        QString warning;
    } cases[] = {
        {"late", -1, {}},
        {"stuck", 11, "some images did not load within 10 seconds: 1 of 18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = QString("/%1.html").arg(c.name);
        Lazy::Serve(server_, page, QString("/%1").arg(c.name), c.stuck, 60000);
        const QString file = QString::fromStdString(dir_.File(std::string(c.name) + ".bmp"));
        const ProgramOutcome outcome =
            Run({server_.Url(page), "--output", file, "--width", "1000"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        if (c.warning.isEmpty()) {
            EXPECT_FALSE(QString::fromStdString(outcome.err).contains("did not load"))
                << outcome.err;
        } else {
            EXPECT_TRUE(QString::fromStdString(outcome.err).contains(c.warning)) << outcome.err;
        }
        const QImage written(file);
        ASSERT_FALSE(written.isNull());
        for (int i = 0; i <= Lazy::kFrame; ++i) {
            const QRgb seen = written.pixel(Lazy::Middle(i));
            EXPECT_EQ(seen == Lazy::Colour(i), i != c.stuck) << "image " << i;
        }
    }
}

// Every screen of this page takes the engine far longer than a display frame to draw. Each step
// through the page must still wait for its frame: a step that went on without it was never seen
// by the page's IntersectionObserver, and that screen's image never came. The page is short
// enough for its screens to be drawn within the capture's time for late content on a loaded
// machine.
TEST_F(HeadlessLateImages, ImagesOnScreensThatDrawSlowlyAreInTheFile) {
    using Lazy = LazyImagesPage;
    constexpr int kBlocks = 6;
    QByteArray blocks;
    for (int i = 0; i < kBlocks; ++i) {
        const QString source = QString("/slow/%1.png").arg(i);
        server_.Serve(source, HttpServer::Response(Lazy::SolidPng(Lazy::Colour(i)), "image/png"));
        blocks += "<div class=\"block\"><img class=\"observed\" data-src=\"" + source.toUtf8() +
                  "\" width=\"200\" height=\"100\"><div class=\"heavy\"></div></div>";
    }
    server_.ServeHtml(
        "/slow.html",
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Slow</title><style>"
        "body{margin:0}"
        ".block{position:relative;height:1450px;padding-top:50px}"
        "img{display:block}"
        ".heavy{position:absolute;left:300px;top:200px;width:600px;height:1000px;"
        "background:linear-gradient(red,blue);filter:blur(40px)}"
        "</style></head><body>" +
            blocks + Lazy::kObserverScript + "</body></html>");
    const QString file = QString::fromStdString(dir_.File("slow.bmp"));
    const ProgramOutcome outcome =
        Run({server_.Url("/slow.html"), "--output", file, "--width", "1000"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const QImage written(file);
    ASSERT_EQ(written.height(), kBlocks * 1500);
    for (int i = 0; i < kBlocks; ++i) {
        EXPECT_EQ(written.pixel(100, i * 1500 + 100), Lazy::Colour(i)) << "image " << i;
    }
}

}  // namespace
}  // namespace orbisk::test
