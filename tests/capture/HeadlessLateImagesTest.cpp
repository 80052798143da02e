/*
 * Checks that a headless capture holds the images that arrive and counts those that do not. For
 * each case the test serves a page of images, runs the program on it with a BMP as output, and
 * looks at the exit status, the warning on standard error and one pixel per image. The server must
 * live until the program has ended.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "GuiTest.h"
#include "HttpServer.h"
#include "LazyImagesPage.h"
#include "ProgramRun.h"
#include "TempDir.h"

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
        // The image that never arrives; -1 matches none, so there each image must show its colour.
        // With 11 the program still exits with 0, and only that image's colour must be absent.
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

}  // namespace
}  // namespace orbisk::test
