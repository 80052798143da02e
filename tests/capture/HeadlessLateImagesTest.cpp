#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "GuiTest.h"
#include "HttpServer.h"
#include "LazyImagesPage.h"
#include "TempDir.h"

// `orbisk --capture` run with no display on pages from the test's loopback server, whose event
// loop must keep running while the program waits for it.
namespace orbisk::test {
namespace {

struct Outcome {
    int status;
    QString err;
};

class HeadlessLateImages : public testing::Test {
protected:
    Outcome Run(const QStringList& args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        process.setProcessEnvironment(environment);
        process.start(ORBISK_EXECUTABLE, QStringList{"--capture"} + args);
        const bool ended = WaitFor([&] { return process.state() == QProcess::NotRunning; }, 120000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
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
        const Outcome outcome = Run({server_.Url(page), "--output", file, "--width", "1000"});
        ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
        if (c.warning.isEmpty()) {
            EXPECT_FALSE(outcome.err.contains("did not load")) << outcome.err.toStdString();
        } else {
            EXPECT_TRUE(outcome.err.contains(c.warning)) << outcome.err.toStdString();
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
