#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Runs `orbisk --capture` as a user would, with no display: the test takes it away from the
// program, whatever display the test itself was started on. The test's event loop runs while the
// program does, so that the loopback server answers it.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

using Outcome = ProgramOutcome;

// Far beyond the time limits the cases give the program and far below the default of 120
// seconds: a run still going by then hangs, and is ended.
constexpr int kHangMs = 60000;

class HeadlessCapture : public testing::Test {
protected:
    Outcome RunProgram(const std::vector<std::string>& args,
                       const QProcessEnvironment& extra = {}) {
        QStringList arguments;
        for (const auto& arg : args) {
            arguments << QString::fromStdString(arg);
        }
        return RunWithoutDisplay(arguments, extra, kHangMs);
    }

    Outcome Run(std::vector<std::string> args, const QProcessEnvironment& extra = {}) {
        args.insert(args.begin(), "--capture");
        return RunProgram(args, extra);
    }

    std::string Page(const std::string& name, const std::string& body) {
        const std::string path = dir_.File(name);
        WriteBytes(path, Html(body));
        return "file://" + path;
    }

    static std::string Html(const std::string& body) {
        return "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
               "<style>body{margin:0}</style></head><body>" +
               body + "</body></html>";
    }

    TempDir dir_;
    HttpServer server_;
};

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The pixel at x, y of a BMP file, as 0xRRGGBB.
uint32_t PixelOf(const std::string& path, int x, int y) {
    imaging::Bitmap bitmap;
    std::ifstream in(path, std::ios::binary);
    bitmap.LoadFromStream(in);
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    bitmap.ReadRowAsBgr(y, row.data());
    const uint8_t* pixel = &row[size_t(x) * 3];
    return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

// Lines of standard error that the capture did not write itself.
std::vector<std::string> ForeignLines(const std::string& err) {
    std::vector<std::string> foreign;
    size_t start = 0;
    while (start < err.size()) {
        const size_t end = std::min(err.find('\n', start), err.size());
        const std::string line = err.substr(start, end - start);
        if (!line.empty() && !line.starts_with("orbisk --capture: ")) {
            foreign.push_back(line);
        }
        start = end + 1;
    }
    return foreign;
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

using shapes::BlockColour;
const auto Hex = shapes::Css;

TEST_F(HeadlessCapture, CapturesTheWholePageWithoutADisplay) {
    std::string body;
    for (int band = 0; band < 12; ++band) {
        body += "<div style=\"height:1000px;background:" + Hex(BlockColour(band)) + "\">バンド " +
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
        for (const int y : {band * 1000 + 100, band * 1000 + 999}) {
            bitmap.ReadRowAsBgr(y, row.data());
            const uint8_t* pixel = &row[1100 * 3];
            const uint32_t rgb = uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
            EXPECT_EQ(Hex(rgb), Hex(BlockColour(band))) << "row " << y;
        }
    }

    const Outcome png = Run({url, "--output", dir_.File("page.png")});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(std::system(("pngcheck -q " + Quoted(dir_.File("page.png"))).c_str()), 0);
    const Outcome jpg = Run({url, "--output", dir_.File("page.jpg")});
    ASSERT_EQ(jpg.status, 0) << jpg.err;
    EXPECT_EQ(ReadBytes(dir_.File("page.jpg")).substr(0, 3), "\xFF\xD8\xFF");
}

// The rows of column x of a BMP file.
std::vector<PixelRun> BmpColumn(const std::string& path, int x) {
    imaging::Bitmap bitmap;
    std::ifstream in(path, std::ios::binary);
    bitmap.LoadFromStream(in);
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    return ColumnRuns(bitmap.Height(), [&](int y) {
        bitmap.ReadRowAsBgr(y, row.data());
        const uint8_t* pixel = &row[size_t(x) * 3];
        return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
    });
}

TEST_F(HeadlessCapture, ViewportSizedSectionsKeepTheViewsHeightAtEveryWidth) {
    // The headless view is 768 pixels tall whatever the width.
    const std::string url = "file://" + dir_.File("landing.html");
    WriteBytes(dir_.File("landing.html"), shapes::LandingPage(30));
    for (const int width : {800, 1200}) {
        SCOPED_TRACE(width);
        const Outcome run =
            Run({url, "--output", dir_.File("landing.bmp"), "--width", std::to_string(width)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(BmpColumn(dir_.File("landing.bmp"), width / 2), shapes::LandingRuns(768, 30));
    }
}

// A sticky header that shrinks once it leaves the view (documentation sites pin a slim bar) is
// drawn as the page stands at its top, and every block below it where it is: the page does not
// hear of the header leaving while the capture shifts it out of the view band by band.
TEST_F(HeadlessCapture, AHeaderThatShrinksOnceScrolledAwayKeepsThePageAsAtItsTop) {
    std::string body =
        "<div id=\"header\" style=\"position:sticky;top:-1px;background:#202020\">"
        "<div id=\"tall\" style=\"height:300px\"></div></div>";
    for (int block = 0; block < 12; ++block) {
        body += "<div style=\"height:1000px;background:" + Hex(BlockColour(block)) + "\"></div>";
    }
    body +=
        "<script>new IntersectionObserver(e => { document.getElementById('tall').style.height ="
        " e[0].intersectionRatio < 1 ? '40px' : '300px'; }, {threshold: [1]})"
        ".observe(document.getElementById('header'));</script>";
    const std::string url = Page("pinned.html", body);
    const Outcome run = Run({url, "--output", dir_.File("pinned.bmp"), "--width", "800"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<PixelRun> expected = {{0, 300, 0x202020}};
    for (int block = 0; block < 12; ++block) {
        expected.push_back({300 + block * 1000, 1300 + block * 1000, BlockColour(block)});
    }
    EXPECT_EQ(BmpColumn(dir_.File("pinned.bmp"), 400), expected);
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
        {"password in the address",
         {"http://alice:s3cr3t@127.0.0.1:1/", "--output", dir_.File("a.png")},
         1,
         "cannot load http://alice@127.0.0.1:1/"},
        {"connection refused",
         {ClosedPortUrl(), "--output", dir_.File("a.png")},
         1,
         "cannot load http://127.0.0.1:"},
        {"over the limit",
         {huge, "--output", dir_.File("a.png")},
         1,
         "The page is too large to capture (1,024 x 160,000 pixels)"},
        {"not an address",
         {"not a url", "--output", dir_.File("a.png")},
         1,
         "\"not a url\" is not a web address or a file"},
        {"bad escape", {"%zz", "--output", dir_.File("a.png")}, 1, "\"%zz\" is not a web address"},
        {"no host",
         {"http://", "--output", dir_.File("a.png"), "--timeout", "20"},
         1,
         "\"http://\" is not a web address or a file: it names no host"},
        {"the engine's own page",
         {"chrome://gpu", "--output", dir_.File("a.png")},
         1,
         "only http, https and file addresses are captured"},
        {"usage",
         {page, "--output", dir_.File("a.gif")},
         2,
         "the output file must end in .png, .jpg, .jpeg, .webp or .bmp"},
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
        EXPECT_EQ(outcome.err.find("s3cr3t"), std::string::npos) << outcome.err;
    }
    const std::vector<std::string> left = {"huge.html", "small.html"};
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, left);
}

TEST_F(HeadlessCapture, StandardErrorCarriesOnlyTheCapturesOwnLinesUnlessVerbose) {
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

// Nobody can answer a dialog without a display: the capture answers as a user who wants to see
// the page would, tells so, and goes on. The page turns green for the answer the capture gives.
TEST_F(HeadlessCapture, PageDialogsAreAnsweredAndTold) {
    const struct {
        const char* kind;
        const char* script;
        const char* message;
    } cases[] = {
        {"alert", "alert('Hello there'); document.body.style.background = '#00ff00';",
         "orbisk --capture: the page showed an alert \"Hello there\"; answered OK"},
        {"confirm", "document.body.style.background = confirm('Go on?') ? '#00ff00' : '#ff0000';",
         "orbisk --capture: the page asked to confirm \"Go on?\"; answered OK"},
        {"prompt",
         "document.body.style.background = prompt('Name?', 'x') === null ? '#00ff00' : '#ff0000';",
         "orbisk --capture: the page asked for text \"Name?\"; answered Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string url =
            Page(std::string(c.kind) + ".html", "<div style=\"height:1500px\"></div><script>" +
                                                    std::string(c.script) + "</script>");
        const std::string output = dir_.File(std::string(c.kind) + ".bmp");
        const Outcome outcome = Run({url, "--output", output, "--timeout", "20"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(Hex(PixelOf(output, 500, 1400)), "#00ff00");
    }

    const Outcome script = Run({"javascript:alert(1)", "--output", dir_.File("script.png")});
    EXPECT_EQ(script.status, 1) << script.err;
    EXPECT_NE(script.err.find("orbisk --capture: javascript:alert(1) is a script, not a page"),
              std::string::npos)
        << script.err;
    EXPECT_FALSE(fs::exists(dir_.File("script.png")));
}

// The page's own words are told as they are, on one line, and a page that keeps opening dialogs
// does not flood standard error.
TEST_F(HeadlessCapture, ManyDialogsAreToldOnlyAtFirst) {
    const std::string url = Page("many.html",
                                 "<script>for (let i = 0; i < 500; ++i) "
                                 "alert('line one\\nline two ' + i);</script>");
    const Outcome outcome = Run({url, "--output", dir_.File("many.png"), "--timeout", "20"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("alert \"line one line two 0\"; answered OK"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("further dialogs"), std::string::npos) << outcome.err;
    EXPECT_LT(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 20) << outcome.err;
}

// A login nobody can type fails, unless the command line brings the user name and password; the
// password itself never shows.
TEST_F(HeadlessCapture, LoginsUseTheGivenCredentialsOrFail) {
    HttpServer::Response secret{
        QByteArray::fromStdString(Html("<div style=\"height:1500px;background:#00ff00\"></div>"))};
    secret.basicCredentials = "alice:s3cr3t-word";
    server_.Serve("/secret.html", secret);
    const std::string url = server_.Url("/secret.html").toStdString();
    const std::string passwordFile = dir_.File("password");
    WriteBytes(passwordFile, "s3cr3t-word\n");
    QProcessEnvironment fromEnvironment;
    fromEnvironment.insert("ORBISK_PASSWORD", "s3cr3t-word");

    const struct {
        const char* label;
        std::vector<std::string> options;
        QProcessEnvironment environment;
        int status;
        const char* message;
    } cases[] = {
        {"no credentials", {}, {}, 1, "needs a user name and password (realm \"Orbisk test\")"},
        {"wrong password",
         {"--user", "alice", "--password", "wrong-word"},
         {},
         1,
         "refused the user name and password"},
        {"password given", {"--user", "alice", "--password", "s3cr3t-word"}, {}, 0, ""},
        {"password file", {"--user", "alice", "--password-file", passwordFile}, {}, 0, ""},
        {"password in the environment", {"--user", "alice"}, fromEnvironment, 0, ""},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string output = dir_.File("login" + std::to_string(++run) + ".bmp");
        std::vector<std::string> args = {url, "--output", output, "--timeout", "20"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(args, c.environment);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("s3cr3t"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("s3cr3t"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err.find("wrong-word"), std::string::npos) << outcome.err;
        if (c.status == 0) {
            EXPECT_EQ(Hex(PixelOf(output, 500, 1400)), "#00ff00");
        } else {
            EXPECT_FALSE(fs::exists(output));
        }
    }
}

// The login of the command line goes to the site of the address captured (scheme, host and
// port), not to a frame of another site that asks for one, unless --login-host names that site;
// the frame's login then fails as it would without --user.
TEST_F(HeadlessCapture, TheLoginGoesOnlyToTheAddressesSiteAndTheHostsNamed) {
    HttpServer other;
    HttpServer::Response frame{
        QByteArray::fromStdString(Html("<div style=\"height:400px;background:#00ff00\"></div>"))};
    frame.basicCredentials = "alice:s3cr3t-word";
    other.Serve("/frame.html", frame);
    const std::string otherHost = other.Url("").toStdString().substr(std::string("http://").size());
    server_.ServeHtml("/top.html",
                      QByteArray::fromStdString(Html(
                          "<iframe src=\"" + other.Url("/frame.html").toStdString() +
                          "\" style=\"display:block;border:0;width:600px;height:400px\"></iframe>"
                          "<div style=\"height:1500px;background:#0000ff\"></div>")));
    const std::string passwordFile = dir_.File("password");
    WriteBytes(passwordFile, "s3cr3t-word\n");

    const struct {
        const char* label;
        std::vector<std::string> options;
        bool frameLoggedIn;
    } cases[] = {
        {"the address's own site", {}, false},
        {"another port of the host named", {"--login-host", "127.0.0.1:1"}, false},
        {"the frame's host and port named", {"--login-host", otherHost}, true},
        {"the frame's host named", {"--login-host", "127.0.0.1"}, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int authorized = other.AuthorizedCount("/frame.html");
        const int asked = other.RequestCount("/frame.html");
        const std::string output = dir_.File("frame" + std::to_string(++run) + ".bmp");
        std::vector<std::string> args = {server_.Url("/top.html").toStdString(),
                                         "--output",
                                         output,
                                         "--timeout",
                                         "20",
                                         "--user",
                                         "alice",
                                         "--password-file",
                                         passwordFile};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_GT(other.RequestCount("/frame.html"), asked);
        EXPECT_EQ(other.AuthorizedCount("/frame.html") > authorized, c.frameLoggedIn);
        EXPECT_EQ(Hex(PixelOf(output, 300, 200)) == "#00ff00", c.frameLoggedIn);
        EXPECT_EQ(Hex(PixelOf(output, 300, 1000)), "#0000ff");
        EXPECT_EQ(outcome.err.find("s3cr3t"), std::string::npos) << outcome.err;
    }

    // The address itself sends the engine to the other site.
    HttpServer::Response away{"<p>moved</p>"};
    away.status = 302;
    away.headers.append({"Location", other.Url("/frame.html").toUtf8()});
    server_.Serve("/away.html", away);
    const int authorized = other.AuthorizedCount("/frame.html");
    const Outcome redirected =
        Run({server_.Url("/away.html").toStdString(), "--output", dir_.File("away.png"),
             "--timeout", "20", "--user", "alice", "--password-file", passwordFile});
    EXPECT_EQ(redirected.status, 1) << redirected.err;
    EXPECT_NE(redirected.err.find(other.Url("/frame.html").toStdString() +
                                  " needs a user name and password (realm \"Orbisk test\"); the "
                                  "login of --user goes only to the site of the address"),
              std::string::npos)
        << redirected.err;
    EXPECT_EQ(other.AuthorizedCount("/frame.html"), authorized);
    EXPECT_FALSE(fs::exists(dir_.File("away.png")));
}

TEST_F(HeadlessCapture, CertificateErrorsRefuseThePageUnlessToldToIgnoreThem) {
    HttpServer secure(HttpServer::Transport::Tls);
    secure.ServeHtml(
        "/page.html",
        QByteArray::fromStdString(Html("<div style=\"height:1500px;background:#00ff00\"></div>")));
    const std::string url = secure.Url("/page.html").toStdString();

    const Outcome refused = Run({url, "--output", dir_.File("refused.png"), "--timeout", "20"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("orbisk --capture: the certificate of 127.0.0.1 is not valid"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--ignore-certificate-errors"), std::string::npos) << refused.err;
    EXPECT_TRUE(IsAscii(refused.err)) << refused.err;
    EXPECT_EQ(ForeignLines(refused.err), std::vector<std::string>{}) << refused.err;
    EXPECT_FALSE(fs::exists(dir_.File("refused.png")));

    const std::string output = dir_.File("ignored.bmp");
    const Outcome ignored =
        Run({url, "--output", output, "--timeout", "20", "--ignore-certificate-errors"});
    ASSERT_EQ(ignored.status, 0) << ignored.err;
    EXPECT_EQ(ForeignLines(ignored.err), std::vector<std::string>{}) << ignored.err;
    EXPECT_EQ(Hex(PixelOf(output, 500, 1400)), "#00ff00");
}

// What the output cannot take is known before the page is loaded (a folder that is not there)
// or drawn (a page too tall for a JPEG file): the capture ends at once.
TEST_F(HeadlessCapture, AnOutputThatCannotTakeThePageIsRefusedBeforeCapturing) {
    HttpServer::Response slow{"<p>slow</p>"};
    slow.delayMs = 600000;
    server_.Serve("/slow.html", slow);
    const Outcome missing = Run({server_.Url("/slow.html").toStdString(), "--output",
                                 dir_.File("missing/a.png"), "--timeout", "10"});
    EXPECT_EQ(missing.status, 1) << missing.err;
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
    EXPECT_EQ(server_.RequestCount("/slow.html"), 0);

    // A page too tall for the format fails with the format's limit, and nothing is written.
    server_.ServeHtml("/tall.html",
                      QByteArray::fromStdString(Html("<div style=\"height:70000px\"></div>")));
    const Outcome tall =
        Run({server_.Url("/tall.html").toStdString(), "--output", dir_.File("tall.jpg")});
    EXPECT_EQ(tall.status, 1) << tall.err;
    EXPECT_NE(tall.err.find("A JPEG file can be at most 65,500 pixels wide and tall (this image is "
                            "1024 x 70000 pixels)"),
              std::string::npos)
        << tall.err;
    EXPECT_EQ(server_.RequestCount("/tall.html"), 1);
    EXPECT_FALSE(fs::exists(dir_.File("tall.jpg")));
}

// The command line decides before anything starts: the help and the version print and end, and a
// mistake is one line and where to read more, with no window opened nor Qt reached without a
// display.
TEST_F(HeadlessCapture, TheCommandLineIsDecidedBeforeAnythingStarts) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;  // what standard output starts with
        std::string err;  // standard error, whole
    } cases[] = {
        {{"--capture", "--help"}, 0, "Usage: orbisk --capture ADDRESS --output FILE", ""},
        {{"--capture", "-h"}, 0, "Usage: orbisk --capture ADDRESS --output FILE", ""},
        {{"--convert", "--help"}, 0, "Usage: orbisk --convert INPUT.bmp OUTPUT", ""},
        {{"--help"}, 0, "Usage: orbisk [ADDRESS]", ""},
        {{"-V"}, 0, "orbisk ", ""},
        {{"--capture", "http://127.0.0.1:1/", "-o", "a.png", "--jobs=0"},
         2,
         "",
         "orbisk --capture: --jobs needs a whole number of pages from 1 to 64: 0\n"
         "Try 'orbisk --capture --help'.\n"},
        {{"--capture", "http://127.0.0.1:1/", "--output=a.png", "-w", "800", "--width=900"},
         2,
         "",
         "orbisk --capture: --width may be given only once\nTry 'orbisk --capture --help'.\n"},
        {{"--verison"}, 2, "", "orbisk: unknown option --verison\nTry 'orbisk --help'.\n"},
        {{"-x", "http://127.0.0.1:1/"}, 2, "", "orbisk: unknown option -x\nTry 'orbisk --help'.\n"},
        {{"a", "b"}, 2, "", "orbisk: give one address to open\nTry 'orbisk --help'.\n"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& word : c.args) {
            joined += word + " ";
        }
        SCOPED_TRACE(joined);
        const Outcome outcome = RunProgram(c.args);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_TRUE(outcome.out.starts_with(c.out)) << outcome.out;
        EXPECT_EQ(outcome.err, c.err);
    }
    const Outcome help = RunProgram({"--capture", "--help"});
    EXPECT_NE(help.out.find("-t, --timeout SECONDS"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace orbisk::test

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
