/*
 * Runs the capture command against pages held by in-process HTTP servers and judges each engine
 * option by its effects: headers in the servers' logs, colours in a decoded BMP, the exit status
 * and the text printed. A test first registers its pages, then starts the program through Capture,
 * then reads the logs and files, since both are filled only by that run. Pages that must report
 * script-visible state do so by asking for an image under /seen, which LatestSeen finds in the
 * log. Colour checks rely on flat blocks of known height starting at the top left corner, so that
 * expected rows follow from simple arithmetic.
 */
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "support/HttpServer.h"
#include "support/PageShapes.h"
#include "support/PixelRuns.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

// The options that set up the engine and what its requests carry (--user-agent, --header,
// --cookies, --color-scheme, --media, --height, --scale), run as a user would run
// `orbisk --capture` with no display on pages of the test's loopback servers, and checked on what
// the servers heard and on the pixels written.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

// Capture hands this one figure to each run, so raising a test's --timeout does not move it.
constexpr int kHangMs = 60000;
// Colours are compared as "#rrggbb" text, so a failed check prints them in the form the test pages
// use.
const auto Hex = shapes::Css;

// Each argument stays a list entry of its own, so values with spaces or line breaks, such as
// "X-Orbisk-Test: one two", need no quoting. Callers leave out --capture, which is put first here.
ProgramOutcome Capture(const std::vector<std::string>& args) {
    QStringList arguments{"--capture"};
    for (const auto& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    return RunWithoutDisplay(arguments, {}, kHangMs);
}

// The zero margin makes the first block begin at row 0 and column 0; with a browser's default
// margin the expected rows and colours in the tests would shift. The caller's head comes after
// that rule, so its own styles can override it.
std::string Html(const std::string& head, const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
           "<style>body{margin:0}</style>" +
           head + "</head><body>" + body + "</body></html>";
}

// The same server under the other name of loopback: another host, as a browser sees it.
std::string OnLocalhost(const HttpServer& server, const QString& path) {
    // Port and path are kept, so the request still reaches this server while the engine's site
    // rules and the cookie domains see a different host name.
    QUrl url(server.Url(path));
    url.setHost("localhost");
    return url.toString().toStdString();
}

// A BMP file's pixels as 0xRRGGBB.
class Picture {
public:
    // Decodes the whole file once into a packed array with three bytes a pixel and no padding
    // between rows, the layout At() computes its offsets from.
    explicit Picture(const std::string& path) {
        imaging::Bitmap bitmap;
        std::ifstream in(path, std::ios::binary);
        bitmap.LoadFromStream(in);
        width_ = bitmap.Width();
        height_ = bitmap.Height();
        bgr_.resize(size_t(width_) * height_ * 3);
        for (int y = 0; y < height_; ++y) {
            // Row y begins at byte y * width * 3, so in a picture 600 pixels wide row 2 begins at
            // 3600. The cast comes first so that the product is computed in size_t and not in int.
            bitmap.ReadRowAsBgr(y, &bgr_[size_t(y) * width_ * 3]);
        }
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The caller keeps x below Width() and y below Height().
    uint32_t At(int x, int y) const {
        const uint8_t* pixel = &bgr_[(size_t(y) * width_ + x) * 3];
        // The bytes lie blue, green, red: 0x10, 0x20, 0xff becomes 0xff2010.
        return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
    }
    // Folds one column from top to bottom into runs of equal colour, each given as first row, row
    // after the last, and colour. One comparison of such a list checks each edge's position and
    // shows any stray row in between.
    std::vector<PixelRun> Column(int x) const {
        return ColumnRuns(height_, [&](int y) { return At(x, y); });
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bgr_;
};

// GoogleTest builds a new fixture object for each test, so request counts, logs and output files
// start empty and do not carry over from one test to the next. Within a test they do accumulate
// over its runs.
class HeadlessEngineOptions : public testing::Test {
protected:
    TempDir dir_;
    HttpServer server_;
};

// Out of the layout and unseen.
constexpr char kHidden[] =
    "style=\"position:absolute;top:0;left:0;width:1px;height:1px;opacity:0\"";

// The page names what it sees in a request of its own, made while it loads.
const std::string kTellsWhatItSees =
    "<script>document.write('<img src=\"/seen?ua=' + encodeURIComponent(navigator.userAgent) +"
    " '&cookie=' + encodeURIComponent(document.cookie) + '&dpr=' + devicePixelRatio + '\" " +
    std::string(kHidden) + ">');</script>";

// The latest request of the page's own.
QString LatestSeen(const HttpServer& server) {
    // The log is searched from its end because a test may load the same page several times.
    // Without such a request the result is an empty string, which makes the callers' startsWith
    // and endsWith checks fail.
    const QStringList log = server.RequestLog();
    for (auto path = log.rbegin(); path != log.rend(); ++path) {
        if (path->startsWith("/seen?")) {
            return *path;
        }
    }
    return {};
}

// One page pulls in a stylesheet from its own site and three resources from elsewhere, differing
// in port, in host name, or in both. That shows which parts of an address decide whether the given
// headers go along. A second part follows redirects that leave the site.
TEST_F(HeadlessEngineOptions, UserAgentAndHeadersGoToTheAddressesSiteAndNoOther) {
    HttpServer other;
    other.Serve("/pixel.svg",
                HttpServer::Response{"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
                                     "height=\"4\"/>",
                                     "image/svg+xml"});
    other.ServeHtml("/frame.html", "<p>frame</p>");
    server_.Serve("/style.css", HttpServer::Response{"div{height:50px}", "text/css"});
    // The same host on another port, another host on the same port, and another host and port.
    const std::string otherPort = other.Url("/pixel.svg").toStdString();
    const std::string otherName = OnLocalhost(server_, "/named.svg");
    const std::string otherBoth = OnLocalhost(other, "/frame.html");
    server_.Serve("/named.svg", HttpServer::Response{"<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
                                                     "image/svg+xml"});
    server_.ServeHtml("/page.html", QByteArray::fromStdString(Html(
                                        "<link rel=\"stylesheet\" href=\"/style.css\">",
                                        "<div></div><img src=\"" + otherPort + "\"><img src=\"" +
                                            otherName + "\"><iframe src=\"" + otherBoth +
                                            "\"></iframe>" + kTellsWhatItSees)));
    // The 302 is answered by the page's own server and points to the other one, so the first
    // request belongs to the site and the next does not.
    HttpServer::Response away{"<p>moved</p>"};
    away.status = 302;
    away.headers.append({"Location", other.Url("/frame.html").toUtf8()});
    server_.Serve("/away.html", away);

    // The option --header is given twice to show that both are kept. The token doubles as a marker
    // that is searched for in the program's output.
    const std::vector<std::string> options = {"--user-agent", "Orbisk-Test/1.0 (capture)",
                                              "--header",     "X-Orbisk-Test: one two",
                                              "--header",     "Authorization: Bearer s3cr3t-token"};
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        std::vector<std::string> args = {server_.Url("/page.html").toStdString(), "--output",
                                         dir_.File("page.png"), "--timeout", "20"};
        args.insert(args.end(), options.begin(), options.end());
        if (verbose) {
            args.push_back("--verbose");
        }
        const ProgramOutcome run = Capture(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Only the start of the token is searched for, so a shortened copy of it in a message
        // would be found as well. The verbose run puts the more talkative output to the same
        // check.
        EXPECT_EQ(run.err.find("s3cr3t"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("s3cr3t"), std::string::npos) << run.out;

        for (const char* path : {"/page.html", "/style.css"}) {
            SCOPED_TRACE(path);
            EXPECT_EQ(server_.LatestHeader(path, "User-Agent"), "Orbisk-Test/1.0 (capture)");
            EXPECT_EQ(server_.LatestHeader(path, "X-Orbisk-Test"), "one two");
            EXPECT_EQ(server_.LatestHeader(path, "Authorization"), "Bearer s3cr3t-token");
        }
        // encodeURIComponent turns the slash into %2F and the space into %20 but leaves dots and
        // parentheses alone. The closing & shows that nothing was appended to the name the script
        // sees.
        EXPECT_TRUE(LatestSeen(server_).startsWith("/seen?ua=Orbisk-Test%2F1.0%20(capture)&"))
            << LatestSeen(server_).toStdString();
        // The engine's own User-Agent goes everywhere; the headers go to the address's site only.
        const struct {
            const HttpServer* server;
            const char* path;
        } elsewhere[] = {{&other, "/pixel.svg"}, {&server_, "/named.svg"}, {&other, "/frame.html"}};
        for (const auto& request : elsewhere) {
            SCOPED_TRACE(request.path);
            // The request must have been made at all; otherwise the checks for absent headers
            // below would prove nothing.
            ASSERT_GT(request.server->RequestCount(request.path), 0);
            EXPECT_EQ(request.server->LatestHeader(request.path, "User-Agent"),
                      "Orbisk-Test/1.0 (capture)");
            EXPECT_TRUE(request.server->LatestHeader(request.path, "X-Orbisk-Test").isNull());
            EXPECT_TRUE(request.server->LatestHeader(request.path, "Authorization").isNull());
        }
    }

    // A redirect to another site: the page is loaded there afresh without the headers, a frame is
    // not loaded there at all.
    server_.ServeHtml("/framed.html", QByteArray::fromStdString(Html(
                                          "",
                                          "<div style=\"height:100px;background:#30a030\"></div>"
                                          "<iframe src=\"/away.html\"></iframe>")));
    for (const char* path : {"/away.html", "/framed.html"}) {
        SCOPED_TRACE(path);
        // The earlier runs already fetched this frame, so only a rise above the count taken here
        // tells whether this run reached the other site.
        const int frames = other.RequestCount("/frame.html");
        std::vector<std::string> args = {server_.Url(path).toStdString(), "--output",
                                         dir_.File("away.bmp"), "--timeout", "20"};
        args.insert(args.end(), options.begin(), options.end());
        const ProgramOutcome redirected = Capture(args);
        ASSERT_EQ(redirected.status, 0) << redirected.err;
        // Holds for both paths, as the frame's first request still goes to the page's own site.
        EXPECT_EQ(server_.LatestHeader("/away.html", "X-Orbisk-Test"), "one two");
        const bool page = std::string(path) == "/away.html";
        EXPECT_EQ(other.RequestCount("/frame.html") > frames, page);
        EXPECT_TRUE(other.LatestHeader("/frame.html", "X-Orbisk-Test").isNull());
        EXPECT_TRUE(other.LatestHeader("/frame.html", "Authorization").isNull());
        // Row 50 lies within the 100 pixel green block of the framing page, which shows that page
        // was still captured although its frame was not loaded. The page reached by the redirect
        // is white there.
        EXPECT_EQ(Hex(Picture(dir_.File("away.bmp")).At(10, 50)), page ? "#ffffff" : "#30a030");
    }
}

// Both servers have the same host name and differ in port. Each is the own site of one page and
// the foreign site of the other, so headers set once for the whole batch, or left over from the
// page before, would show up on an image request.
TEST_F(HeadlessEngineOptions, ABatchGivesEachPageTheHeadersOfItsOwnSite) {
    HttpServer second;
    // The image is taken out of the layout and made transparent, so the block alone sets the
    // page's height and colour.
    const auto serve = [](HttpServer& server, const std::string& image) {
        server.Serve(
            "/pixel.svg",
            HttpServer::Response{"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"});
        server.ServeHtml(
            "/page.html",
            QByteArray::fromStdString(
                Html("", "<div style=\"height:300px;background:#2040c0\"></div><img src=\"" +
                             image + "\" " + kHidden + ">")));
    };
    // Each page shows an image of the other's site.
    serve(server_, second.Url("/pixel.svg").toStdString());
    serve(second, server_.Url("/pixel.svg").toStdString());
    const ProgramOutcome batch = Capture(
        {server_.Url("/page.html").toStdString(), second.Url("/page.html").toStdString(),
         "--output-dir", dir_.File("out"), "--format", "bmp", "--timeout", "20", "--user-agent",
         "Orbisk-Batch/2", "--header", "X-Orbisk-Test: batch", "--height", "300", "--scale", "2"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const HttpServer* server : {&server_, &second}) {
        EXPECT_EQ(server->LatestHeader("/page.html", "User-Agent"), "Orbisk-Batch/2");
        EXPECT_EQ(server->LatestHeader("/page.html", "X-Orbisk-Test"), "batch");
        ASSERT_GT(server->RequestCount("/pixel.svg"), 0);
        EXPECT_EQ(server->LatestHeader("/pixel.svg", "User-Agent"), "Orbisk-Batch/2");
        EXPECT_TRUE(server->LatestHeader("/pixel.svg", "X-Orbisk-Test").isNull());
    }
    // The files are found by extension and counted, so the test does not depend on how a batch
    // names them.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_.File("out"))) {
        if (entry.path().extension() != ".bmp") {
            continue;
        }
        ++files;
        const Picture picture(entry.path().string());
        // No --width is given, so 2048 is a view of 1024 CSS pixels at scale 2, and 600 is the
        // height of 300 doubled. Row 599 below is the last one, so the block has to reach the very
        // bottom.
        EXPECT_EQ(picture.Width(), 2048) << entry.path();
        EXPECT_EQ(picture.Height(), 600) << entry.path();
        EXPECT_EQ(Hex(picture.At(1000, 599)), "#2040c0") << entry.path();
    }
    EXPECT_EQ(files, 2);
}

TEST_F(HeadlessEngineOptions, CookiesGoToTheirOwnDomainAndPathAsABrowserSendsThem) {
    HttpServer second;
    const std::string jar = dir_.File("cookies.txt");
    // The fifth field is the expiry in seconds since 1970: 0 marks a session cookie, 1000000000
    // lies in 2001 and has passed, 4102444800 is the start of 2100. The #HttpOnly_ line looks like
    // a comment but carries a cookie. The order of the lines matters, since a message checked
    // below names a line by its number.
    WriteBytes(jar,
               "# Netscape HTTP Cookie File\n"
               "127.0.0.1\tFALSE\t/\tFALSE\t0\tsite\tone\n"
               "127.0.0.1\tFALSE\t/private\tFALSE\t4102444800\tdeep\ttwo\n"
               "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\thidden\ts3cr3t-session\n"
               "127.0.0.1\tFALSE\t/\tFALSE\t1000000000\texpired\tlong-ago\n"
               "localhost\tFALSE\t/\tFALSE\t0\tnamed\tthree\n"
               // A browser takes a cookie named __Secure- only with its secure flag.
               "localhost\tFALSE\t/\tFALSE\t0\t__Secure-under\tfour\n"
               "this line is no cookie\n");
    for (HttpServer* server : {&server_, &second}) {
        for (const char* path : {"/page.html", "/private/page.html"}) {
            server->ServeHtml(path, QByteArray::fromStdString(Html("", kTellsWhatItSees)));
        }
    }
    // The first server is addressed by number and the second as localhost, so the domain field
    // alone decides which cookies each one gets.
    const ProgramOutcome batch =
        Capture({server_.Url("/page.html").toStdString(),
                 server_.Url("/private/page.html").toStdString(), OnLocalhost(second, "/page.html"),
                 "--output-dir", dir_.File("out"), "--timeout", "20", "--cookies", jar});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_NE(batch.err.find("orbisk --capture: " + jar + ": line 8 not read as cookies"),
              std::string::npos)
        << batch.err;
    // The message gives the cookie's name and domain but ends before its value.
    EXPECT_NE(
        batch.err.find("orbisk --capture: " + jar +
                       ": the browser engine refused a cookie: __Secure-under for localhost\n"),
        std::string::npos)
        << batch.err;
    EXPECT_EQ(batch.err.find("s3cr3t"), std::string::npos) << batch.err;
    EXPECT_EQ(batch.out.find("s3cr3t"), std::string::npos) << batch.out;

    const struct {
        const HttpServer* server;
        const char* path;
        const char* sent;
    } requests[] = {
        {&server_, "/page.html", "site=one; hidden=s3cr3t-session"},
        // The longer path's cookie comes first, as browsers send them.
        {&server_, "/private/page.html", "deep=two; site=one; hidden=s3cr3t-session"},
        {&second, "/page.html", "named=three"},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.path);
        // The whole header is compared, so an expired cookie, one for another path or one for the
        // other host would fail the check.
        EXPECT_EQ(request.server->LatestHeader(request.path, "Cookie"), request.sent);
    }
    // The page's scripts see the cookies that are not HttpOnly.
    const QStringList log = server_.RequestLog() + second.RequestLog();
    // In the encoded text %3D is the equals sign, %3B the semicolon and %20 the space. The & at
    // the end rules out a further cookie after those listed, so the hidden one would be noticed.
    // The whole log is searched, so the order in which a batch loads its pages does not matter.
    for (const char* seen :
         {"&cookie=site%3Done&", "&cookie=deep%3Dtwo%3B%20site%3Done&", "&cookie=named%3Dthree&"}) {
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const QString& path) { return path.contains(seen); }))
            << seen << "\n"
            << log.join("\n").toStdString();
    }
}

// Each option changes the colour of a block of its own, so every case also shows that one option
// leaves the other's block alone.
TEST_F(HeadlessEngineOptions, ColourSchemeAndMediaTypeChooseThePagesRules) {
    server_.ServeHtml("/themed.html",
                      QByteArray::fromStdString(
                          Html("<style>#scheme{height:200px;background:#f0f0f0}"
                               "@media (prefers-color-scheme: dark){#scheme{background:#101010}}"
                               "#media{height:200px;background:#2080ff}"
                               "@media print{#media{background:#ff8020}}</style>",
                               "<div id=\"scheme\"></div><div id=\"media\"></div>")));
    // The case without options fixes the defaults, which are those of light and screen; the last
    // case shows that the two options work together.
    const struct {
        const char* label;
        std::vector<std::string> options;
        const char* scheme;
        const char* media;
    } cases[] = {
        {"the engine's own", {}, "#f0f0f0", "#2080ff"},
        {"dark", {"--color-scheme", "dark"}, "#101010", "#2080ff"},
        {"light", {"--color-scheme", "light"}, "#f0f0f0", "#2080ff"},
        {"print", {"--media", "print"}, "#f0f0f0", "#ff8020"},
        {"screen", {"--media", "screen"}, "#f0f0f0", "#2080ff"},
        {"dark print", {"--media", "print", "--color-scheme", "dark"}, "#101010", "#ff8020"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases use the same name, so from the second on the program writes over an existing
        // file.
        const std::string output = dir_.File("themed.bmp");
        std::vector<std::string> args = {server_.Url("/themed.html").toStdString(),
                                         "--output",
                                         output,
                                         "--width",
                                         "400",
                                         "--timeout",
                                         "20"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramOutcome run = Capture(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture picture(output);
        // The blocks are 200 rows high each, so rows 100 and 300 are their middles, far from any
        // edge.
        EXPECT_EQ(Hex(picture.At(200, 100)), c.scheme);
        EXPECT_EQ(Hex(picture.At(200, 300)), c.media);
    }
}

// The page is taller than the view in both cases, and the picture holds all of it. If the view
// grew to the page's height for the capture, the vh blocks would grow with it.
TEST_F(HeadlessEngineOptions, HeightSetsTheViewThatViewportLengthsFollow) {
    server_.ServeHtml("/hero.html", QByteArray::fromStdString(Html(
                                        "",
                                        "<div style=\"height:100vh;background:#00c000\"></div>"
                                        "<div style=\"height:50vh;background:#c000c0\"></div>"
                                        "<div style=\"height:1500px;background:#0000c0\"></div>")));
    for (const int height : {400, 1000}) {
        SCOPED_TRACE(height);
        const std::string output = dir_.File("hero.bmp");
        const ProgramOutcome run =
            Capture({server_.Url("/hero.html").toStdString(), "--output", output, "--width", "600",
                     "--height", std::to_string(height), "--timeout", "20"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture picture(output);
        EXPECT_EQ(picture.Width(), 600);
        const int half = height / 2;
        // For a height of 400 the runs are 0 to 400, 400 to 600 and 600 to 2100: 100vh, 50vh and
        // the fixed 1500 pixels, which do not depend on the view.
        EXPECT_EQ(picture.Column(300),
                  (std::vector<PixelRun>{{0, height, 0x00c000},
                                         {height, height + half, 0xc000c0},
                                         {height + half, height + half + 1500, 0x0000c0}}));
    }
}

// Lines and edges of a page drawn at a higher density: a 1.5 or 2 times larger picture of the
// same layout, each edge on a whole device pixel and hard; a half-pixel line that a picture
// enlarged from scale 1 could not hold comes out one device pixel thick.
TEST_F(HeadlessEngineOptions, ScaleDrawsTheSameLayoutAtMoreDevicePixels) {
    // 600 CSS pixels wide; the line's text is as wide as the view, so that a layout of another
    // width wraps it otherwise.
    server_.ServeHtml("/lines.html", QByteArray::fromStdString(Html(
                                         "<style>div{width:600px}</style>",
                                         "<div style=\"height:100px;background:#ff0000\"></div>"
                                         "<div style=\"height:100px;background:#0000ff\"></div>"
                                         "<div style=\"height:2px;background:#000000\"></div>"
                                         "<div style=\"height:98px;background:#ffffff\"></div>"
                                         "<div style=\"height:0.5px;background:#000000\"></div>"
                                         "<div style=\"height:99.5px;background:#ffffff\"></div>" +
                                             kTellsWhatItSees)));
    // The scale is kept as text as well as a number, because the text is both the option's value
    // and what the page's script is expected to print as devicePixelRatio.
    const struct {
        const char* scale;
        double ratio;
        std::vector<PixelRun> column;
    } cases[] = {
        {"2",
         2,
         {{0, 200, 0xff0000},
          {200, 400, 0x0000ff},
          {400, 404, 0x000000},
          {404, 600, 0xffffff},
          {600, 601, 0x000000},
          {601, 800, 0xffffff}}},
        {"1.5",
         1.5,
         {{0, 150, 0xff0000}, {150, 300, 0x0000ff}, {300, 303, 0x000000}, {303, 450, 0xffffff}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::string output = dir_.File("lines.bmp");
        const ProgramOutcome run =
            Capture({server_.Url("/lines.html").toStdString(), "--output", output, "--width", "600",
                     "--height", "400", "--scale", c.scale, "--timeout", "20"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture picture(output);
        // At 1.5 the view of 600 by 400 gives 900 by 600 pixels, at 2 it gives 1200 by 800.
        EXPECT_EQ(picture.Width(), int(600 * c.ratio));
        EXPECT_EQ(picture.Height(), int(400 * c.ratio));
        std::vector<PixelRun> column = picture.Column(300);
        // The 1.5 case lists rows only up to 450, just above the half-pixel line, which would be
        // 0.75 device pixels there; later runs are cut off before comparing. Taking the smaller
        // size keeps a column with too few runs short, so it still fails instead of being padded.
        column.resize(std::min(column.size(), c.column.size()));
        EXPECT_EQ(column, c.column);
        EXPECT_TRUE(LatestSeen(server_).endsWith(QString("&dpr=") + c.scale))
            << LatestSeen(server_).toStdString();
    }
}

// The engine draws a page taller than one band in several; at 1.5 each must start on a whole row
// of the picture, or every row after the first band is half a pixel off.
TEST_F(HeadlessEngineOptions, BandsOfAFractionalScaleMeetWithoutASeam) {
    // Stripes of 4 CSS pixels are 6 rows each at 1.5, so every edge falls on a whole row and a
    // shift of even half a pixel anywhere would blend colours or move an edge.
    server_.ServeHtml("/stripes.html",
                      QByteArray::fromStdString(
                          Html("",
                               "<div style=\"height:7000px;background:repeating-linear-gradient("
                               "#ff0000 0 4px,#0000ff 4px 8px)\"></div>")));
    const std::string output = dir_.File("stripes.bmp");
    const ProgramOutcome run =
        Capture({server_.Url("/stripes.html").toStdString(), "--output", output, "--width", "800",
                 "--scale", "1.5", "--timeout", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture(output);
    // 7000 CSS pixels times 1.5. The expected list below is built for exactly this height.
    ASSERT_EQ(picture.Height(), 10500);
    std::vector<PixelRun> expected;
    // Builds 1750 runs of 6 rows: those starting at 0, 12, 24 are red, those at 6, 18, 30 blue.
    // The last starts at 10494, which leaves 6 when divided by 12, so the column ends in blue.
    for (int top = 0; top < 10500; top += 6) {
        AddRun(expected, top, top + 6, top % 12 == 0 ? 0xff0000 : 0x0000ff);
    }
    EXPECT_EQ(picture.Column(400), expected);
}

// The limits hold for the picture written, not for the page's layout.
TEST_F(HeadlessEngineOptions, SizeLimitsApplyToTheScaledPicture) {
    server_.ServeHtml("/tall.html",
                      QByteArray::fromStdString(Html("", "<div style=\"height:20000px\"></div>")));
    // At scale 4 the page's 20000 pixels become 80000 rows. The same 800 x 80000 picture is
    // refused as JPEG and written as PNG, so the first limit belongs to the format; the third
    // case, 24000 pixels wide, is too large even for PNG.
    const struct {
        const char* output;
        const char* scale;
        int status;
        const char* message;
    } cases[] = {
        {"tall.jpg", "4", 1,
         "A JPEG file can be at most 65,500 pixels wide and tall (this image is 800 x 80000 "
         "pixels)"},
        {"tall.png", "4", 0, "tall.png: 800 x 80000 pixels"},
        {"wide.png", "4", 1, "The page is too large to capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const bool wide = std::string(c.output) == "wide.png";
        const ProgramOutcome run =
            Capture({server_.Url("/tall.html").toStdString(), "--output", dir_.File(c.output),
                     "--width", wide ? "6000" : "200", "--scale", c.scale, "--timeout", "60"});
        EXPECT_EQ(run.status, c.status) << run.err;
        // Both streams are searched together, as the table holds error messages as well as the
        // line that reports a written file.
        EXPECT_NE((run.err + run.out).find(c.message), std::string::npos) << run.err << run.out;
        // A refused capture must leave no file behind, not even a partial one.
        EXPECT_EQ(fs::exists(dir_.File(c.output)), c.status == 0);
    }
}

// Wrong usage ends with status 2, unlike a capture that fails while running, which ends with 1 in
// the size limit test.
TEST_F(HeadlessEngineOptions, BadValuesAreUsageErrorsAndNothingIsLoaded) {
    server_.ServeHtml("/page.html", "<p>page</p>");
    const std::string page = server_.Url("/page.html").toStdString();
    // The values given to --header and refused contain the marker s3cr3t, so that a message
    // quoting them would be caught. One has a line break in it, which in HTTP would end the header
    // and begin another.
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--color-scheme", "sepia"}, "--color-scheme needs light or dark: sepia"},
        {{"--media", "tv"}, "--media needs screen or print: tv"},
        {{"--scale", "5"}, "--scale needs a number from 1 to 4"},
        {{"--scale", "two"}, "--scale needs a number from 1 to 4"},
        {{"--height", "50"}, "--height needs a whole number of pixels from 100 to 20000"},
        {{"--header", "Authorization Bearer s3cr3t"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "X-Token: s3cr3t\r\nX-Other: 1"}, "--header needs 'NAME: VALUE'"},
        {{"--header", "Host: s3cr3t.example"},
         "--header cannot set Host: the browser engine sets it itself"},
        {{"--cookies", dir_.File("missing.txt")},
         "--cookies: cannot read the cookie file " + dir_.File("missing.txt")},
        {{"--user-agent"}, "--user-agent needs a value"},
    };
    // The same mistakes are tried with a single output file and with an output directory, since
    // both forms must reject them alike.
    for (const bool batch : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message + (batch ? " (batch)" : ""));
            std::vector<std::string> args = {page};
            if (batch) {
                args.insert(args.end(), {"--output-dir", dir_.File("out")});
            } else {
                args.insert(args.end(), {"--output", dir_.File("page.png")});
            }
            // The options go last so that --user-agent, given alone, ends the command line and has
            // no following word that could be taken as its value.
            args.insert(args.end(), c.options.begin(), c.options.end());
            const ProgramOutcome run = Capture(args);
            EXPECT_EQ(run.status, 2) << run.err;
            // One line naming the mistake, and where to read more.
            EXPECT_TRUE(run.err.starts_with("orbisk --capture: " + c.message)) << run.err;
            EXPECT_TRUE(run.err.ends_with("\nTry 'orbisk --capture --help'.\n")) << run.err;
            // Two line ends together with the start and end checked above leave room for just the
            // message and the hint, with no further output between them.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
            EXPECT_EQ(run.err.find("s3cr3t"), std::string::npos) << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
    // Checked once after all the runs: a single request, or an output directory created ahead of
    // the check of the options, in any of them would fail here.
    EXPECT_EQ(server_.RequestCount("/page.html"), 0);
    EXPECT_FALSE(fs::exists(dir_.File("page.png")));
    EXPECT_FALSE(fs::exists(dir_.File("out")));
}

}  // namespace
}  // namespace orbisk::test
