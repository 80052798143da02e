/*
 * Starts the real program and judges it from outside, by its exit status, its two output streams
 * and the files it leaves in a temporary folder. A test makes a page, either as a file or on the
 * loopback server, passes its URL and an output path to the program, and gets an Outcome once the
 * program has ended. Helpers then read pixels from the written BMP or sift the lines of standard
 * error. The tests expect status 0 for success, 1 for a failed capture and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "TempDir.h"
#include "imaging/Bitmap.h"

// Runs `orbisk --capture` as a user would, with no display: the test takes it away from the
// program, whatever display the test itself was started on. The test's event loop runs while the
// program does, so that the loopback server answers it.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    // -1 stands for a program that did not start or did not exit normally; no expected status
    // matches it.
    int status;
    std::string out;
    std::string err;
};

class HeadlessCapture : public testing::Test {
protected:
    // Spins a local event loop until the program ends or QProcess reports an error. A program that
    // cannot be started reports an error and never sends finished, so both signals are needed.
    Outcome RunProgram(const std::vector<std::string>& args) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        program.setProcessEnvironment(environment);
        QStringList arguments;
        for (const auto& arg : args) {
            arguments << QString::fromStdString(arg);
        }
        QEventLoop loop;
        QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&program, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        program.start(ORBISK_EXECUTABLE, arguments);
        loop.exec();
        const bool exited =
            program.state() == QProcess::NotRunning && program.exitStatus() == QProcess::NormalExit;
        return {exited ? program.exitCode() : -1, program.readAllStandardOutput().toStdString(),
                program.readAllStandardError().toStdString()};
    }

    // Puts --capture first; the help test needs the program without it and calls RunProgram.
    Outcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), "--capture");
        return RunProgram(args);
    }

    // The page stays in dir_ beside the captures, so a test that lists the folder has to count it.
    std::string Page(const std::string& name, const std::string& body) {
        const std::string path = dir_.File(name);
        WriteBytes(path, Html(body));
        return "file://" + path;
    }

    // Without the body's margin a page is as high as its blocks, and the first one starts at pixel
    // 0, 0: twelve of 1,000 pixels make 12,000.
    static std::string Html(const std::string& body) {
        return "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
               "<style>body{margin:0}</style></head><body>" +
               body + "</body></html>";
    }

    TempDir dir_;
    HttpServer server_;
};

// Makes one word for the shell. Inside single quotes only the quote itself is special, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// An address on loopback where nothing listens: the port was free a moment ago.
std::string ClosedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// The pixel at x, y of a BMP file, as 0xRRGGBB.
uint32_t PixelOf(const std::string& path, int x, int y) {
    imaging::Bitmap bitmap;
    std::ifstream in(path, std::ios::binary);
    bitmap.LoadFromStream(in);
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    bitmap.ReadRowAsBgr(y, row.data());
    // Rows come as blue, green, red, three bytes a pixel, with row 0 at the top: x = 500 starts at
    // byte 1,500. x and y must lie inside the bitmap.
    const uint8_t* pixel = &row[size_t(x) * 3];
    return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

// Lines of standard error that the capture did not write itself.
std::vector<std::string> ForeignLines(const std::string& err) {
    std::vector<std::string> foreign;
    size_t start = 0;
    while (start < err.size()) {
        // For a last line without a line break find() gives npos, which min() brings down to the
        // size; start then moves past the end and the loop stops.
        const size_t end = std::min(err.find('\n', start), err.size());
        const std::string line = err.substr(start, end - start);
        if (!line.empty() && !line.starts_with("orbisk --capture: ")) {
            foreign.push_back(line);
        }
        start = end + 1;
    }
    return foreign;
}

// The cast matters where char is signed: a byte such as 0xE3 would be negative there and pass as
// below 0x80.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Band 1 is 48, 141, 17, or 0x308d11. As 37 is odd, red alone repeats only after 256 bands, so a
// band drawn twice or out of place shows.
uint32_t BandColour(int band) {
    return uint32_t((band * 37 + 11) % 256) << 16 | uint32_t((band * 91 + 50) % 256) << 8 |
           uint32_t((band * 173 + 100) % 256);
}

std::string Hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}

TEST_F(HeadlessCapture, CapturesTheWholePageWithoutADisplay) {
    std::string body;
    for (int band = 0; band < 12; ++band) {
        body += "<div style=\"height:1000px;background:" + Hex(BandColour(band)) + "\">バンド " +
                std::to_string(band) + "</div>";
    }
    const std::string url = Page("bands.html", body);
    const Outcome bmp = Run({url, "--output", dir_.File("page.bmp"), "--width", "1200"});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    EXPECT_NE(bmp.out.find("1200 x 12000"), std::string::npos) << bmp.out;

    imaging::Bitmap bitmap;
    std::ifstream in(dir_.File("page.bmp"), std::ios::binary);
    bitmap.LoadFromStream(in);
    ASSERT_EQ(bitmap.Width(), 1200);
    ASSERT_EQ(bitmap.Height(), 12000);
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    for (int band = 0; band < 12; ++band) {
        // Two samples per band: one below the label and one on the band's very last row, where a
        // shift by a single row would show the next band's colour. Band 3 is read at rows 3,100
        // and 3,999.
        for (const int y : {band * 1000 + 100, band * 1000 + 999}) {
            bitmap.ReadRowAsBgr(y, row.data());
            // Column 1,100 is far to the right of the label, so text cannot colour the pixel.
            const uint8_t* pixel = &row[1100 * 3];
            const uint32_t rgb = uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
            EXPECT_EQ(Hex(rgb), Hex(BandColour(band))) << "row " << y;
        }
    }

    const Outcome png = Run({url, "--output", dir_.File("page.png")});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(std::system(("pngcheck -q " + Quoted(dir_.File("page.png"))).c_str()), 0);
    const Outcome jpg = Run({url, "--output", dir_.File("page.jpg")});
    ASSERT_EQ(jpg.status, 0) << jpg.err;
    EXPECT_EQ(ReadBytes(dir_.File("page.jpg")).substr(0, 3), "\xFF\xD8\xFF");
}

TEST_F(HeadlessCapture, FailuresExitNonZeroWithAMessageAndNoFile) {
    const std::string page = Page("small.html", "<p>small</p>");
    const std::string huge = Page("huge.html", "<div style=\"height:160000px\"></div>");
    const struct {
        const char* label;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unreachable",
         {"http://127.0.0.1:1/", "--output", dir_.File("a.png")},
         1,
         "cannot load http://127.0.0.1:1/"},
        {"missing folder",
         {page, "--output", dir_.File("missing/a.png")},
         1,
         "No such file or directory"},
        {"connection refused",
         {ClosedPortUrl(), "--output", dir_.File("a.png")},
         1,
         "cannot load http://127.0.0.1:"},
        {"over the limit",
         {huge, "--output", dir_.File("a.png")},
         1,
         "The page is too large to capture (1,024 x 160,000 pixels)"},
        {"usage", {page, "--output", dir_.File("a.gif")}, 2, "Usage: orbisk --capture"},
        {"bad timeout",
         {page, "--output", dir_.File("a.png"), "--timeout", "soon"},
         2,
         "--timeout needs a number of seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // The command line speaks English.
        EXPECT_TRUE(IsAscii(outcome.err)) << outcome.err;
    }
    // The two pages written above are all that may be left. A directory lists its entries in no
    // set order, so the names found are sorted before they are compared.
    const std::vector<std::string> left = {"huge.html", "small.html"};
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, left);
}

TEST_F(HeadlessCapture, StandardErrorCarriesOnlyTheCapturesOwnLinesUnlessVerbose) {
    // The page logs an error and then fails on an undefined name, so it has something to say on
    // the console. The quiet run must keep that, and Qt's own messages, off standard error;
    // --verbose lets both through.
    server_.ServeHtml("/page.html", QByteArray::fromStdString(
                                        Html("<p>page</p><script>console.error('from the page');"
                                             "undefinedFunction();</script>")));
    const std::string url = server_.Url("/page.html").toStdString();

    const Outcome quiet = Run({url, "--output", dir_.File("quiet.png")});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(ForeignLines(quiet.err), std::vector<std::string>{}) << quiet.err;

    const Outcome failed = Run({ClosedPortUrl(), "--output", dir_.File("failed.png")});
    ASSERT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(ForeignLines(failed.err), std::vector<std::string>{}) << failed.err;

    const Outcome verbose = Run({url, "--output", dir_.File("verbose.png"), "--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("qt.webenginecontext"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("from the page"), std::string::npos) << verbose.err;
}

// An error page counts as a page: the program exits with 0 and tells the HTTP status on standard
// error. The pixel at row 1,900 of 2,000 shows that the capture reaches far down the page.
TEST_F(HeadlessCapture, HttpErrorPagesAreCapturedAndTheirStatusReported) {
    const struct {
        int status;
        const char* colour;
        uint32_t rgb;
        const char* message;
    } cases[] = {
        {404, "#ff0000", 0xff0000, "HTTP status 404 Not Found"},
        {500, "#0000ff", 0x0000ff, "HTTP status 500 Internal Server Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const QString path = QString("/error%1.html").arg(c.status);
        HttpServer::Response response{QByteArray::fromStdString(
            Html("<div style=\"height:2000px;background:" + std::string(c.colour) + "\"></div>"))};
        response.status = c.status;
        server_.Serve(path, response);
        const std::string output = dir_.File(std::to_string(c.status) + ".bmp");
        const Outcome outcome = Run({server_.Url(path).toStdString(), "--output", output});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        ASSERT_TRUE(fs::exists(output));
        EXPECT_EQ(PixelOf(output, 500, 1900), c.rgb);
    }
}

TEST_F(HeadlessCapture, APageThatDoesNotFinishLoadingGivesUpAfterTheTimeout) {
    HttpServer::Response response{"<p>never sent</p>"};
    // Ten minutes, beyond both the 2 seconds asked for and the default, so the answer cannot come
    // before the program gives up.
    response.delayMs = 600000;
    server_.Serve("/endless.html", response);
    const std::string url = server_.Url("/endless.html").toStdString();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = Run({url, "--output", dir_.File("a.png"), "--timeout", "2"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(url + " did not finish loading in 2 seconds"), std::string::npos)
        << outcome.err;
    // Far below the default of 120 seconds: the option was heeded.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_FALSE(fs::exists(dir_.File("a.png")));
}

TEST_F(HeadlessCapture, HelpTellsHowLongAPageMayTakeToLoad) {
    const Outcome help = RunProgram({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--timeout SECONDS"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("default 120 seconds"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--verbose"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace orbisk::test

int main(int argc, char* argv[]) {
    // GoogleTest goes first to take its own options out of argv. The application object must exist
    // before a test uses an event loop, QProcess or the server, and QCoreApplication needs no
    // display.
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
