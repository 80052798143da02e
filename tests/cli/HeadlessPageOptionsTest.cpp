/*
 * Runs the capture program as a child process on small generated pages and compares its exit
 * status, its output and the pixels it wrote with known values. A test builds a page with Html and
 * Box, registers it on the fixture's server through Serve, passes the returned address and the
 * options to Run, then loads the written BMP into a Picture and reads points of it. Pages must be
 * registered before Run, since the program fetches them while Run waits. Geometry and colours are
 * chosen so that a pixel tells which part of the page it came from. Most tests are tables of
 * cases, each run in a fresh process.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "support/HttpServer.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

// The options of `orbisk --capture` that act on the page (--selector and --padding, --hide,
// --wait, --wait-for, --javascript), run as a user would with no display, on pages from the
// test's loopback server; what they did is read on the pixels of the files written.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

// Milliseconds, handed to RunWithoutDisplay for each run. It lies well above the 30 seconds the
// failing cases are held to, so a slow failure shows up in that check first.
constexpr int kHangMs = 90000;

// Colours are 0xRRGGBB, the form Css turns into page text and Picture::At gives back, so one
// constant serves both the page and the expectation.
constexpr uint32_t kBackground = 0x2060a0;
constexpr uint32_t kBoxColour = 0xff0000;
constexpr uint32_t kBorderColour = 0x000080;
// The same red as kBoxColour; the two are used on different pages, so they are never told apart in
// one picture.
constexpr uint32_t kFirstColour = 0xff0000;
constexpr uint32_t kSecondColour = 0x0000ff;
constexpr uint32_t kScriptColour = 0x00ff00;

std::string Css(uint32_t colour) {
    // Exactly enough for '#', six hex digits and the terminating null. A value above 0xffffff
    // would lose its last digits here.
    char text[8];
    // The zero padding matters: kBorderColour must come out as #000080, as #80 is no CSS colour.
    std::snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

// Wraps a body in a whole page. The zero margin makes page coordinates equal the offsets written
// in the body, which the expected pixel positions rely on. The extra style follows the body rule,
// so it can override it.
std::string Html(const std::string& body, const std::string& style = {}) {
    return "<!doctype html><html><head><meta "
           "charset=\"utf-8\"><title>t</title><style>body{margin:0;"
           "background:" +
           Css(kBackground) + "}" + style + "</style></head><body>" + body + "</body></html>";
}

// A 300 x 200 box (a 1-pixel border of its own colour included) at left, top in the page.
std::string Box(int left, int top, const std::string& id = "box") {
    // Width and height in CSS leave out the border: 298 + 1 + 1 = 300 and 198 + 1 + 1 = 200. Being
    // absolutely positioned, the box takes no room in the flow, so callers that want a tall page
    // add a block of their own after it.
    return "<div id=\"" + id + "\" style=\"position:absolute;left:" + std::to_string(left) +
           "px;top:" + std::to_string(top) + "px;width:298px;height:198px;border:1px solid " +
           Css(kBorderColour) + ";background:" + Css(kBoxColour) + "\"></div>";
}

// A BMP file's pixels, as 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    // Rows from the top down, three bytes a pixel in the order blue, green, red, with no padding
    // between rows.
    std::vector<uint8_t> bgr;

    // Reads the whole file at once, so the picture stays usable after the file is gone. A load
    // that fails is not reported from here; callers check the program's exit status first.
    explicit Picture(const std::string& path) {
        imaging::Bitmap bitmap;
        std::ifstream in(path, std::ios::binary);
        bitmap.LoadFromStream(in);
        width = bitmap.Width();
        height = bitmap.Height();
        // Sized before the loop because each row is written straight into its place. The cast
        // makes the product size_t, so a tall picture does not overflow int.
        bgr.resize(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            bitmap.ReadRowAsBgr(y, &bgr[size_t(y) * width * 3]);
        }
    }
    // x and y must lie inside the picture, as nothing here checks them. Tests that read points
    // near the edges assert the size first.
    uint32_t At(int x, int y) const {
        const uint8_t* pixel = &bgr[(size_t(y) * width + x) * 3];
        // Puts the stored blue, green, red back into 0xRRGGBB: the bytes 80 00 00 give 0x000080.
        return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
    }
};

// Each test gets its own server and directory, so request counts start at zero and file names need
// to be unique within one test only.
class HeadlessPageOptions : public testing::Test {
protected:
    // Puts --capture in front, so the arguments given here are just addresses and options. Returns
    // the exit status and both output streams without judging them, as many tests expect a
    // failure.
    ProgramOutcome Run(const std::vector<std::string>& args) {
        QStringList arguments{"--capture"};
        for (const auto& arg : args) {
            arguments << QString::fromStdString(arg);
        }
        return RunWithoutDisplay(arguments, {}, kHangMs);
    }
    // Registers the page and returns its full address, ready to be passed to Run or compared with
    // the address in a batch's report.
    std::string Serve(const std::string& path, const std::string& html) {
        server_.ServeHtml(QString::fromStdString(path), QByteArray::fromStdString(html));
        return server_.Url(QString::fromStdString(path)).toStdString();
    }

    TempDir dir_;
    HttpServer server_;
};

// What the picture of a case shows: its size and colours at points of it.
struct Seen {
    int x;
    int y;
    uint32_t colour;
};

// Checks that the picture is cut to the element's border box, widened by the padding and cut off
// at the page's edges. Points just inside and just outside each boundary are read, so a shift by
// one pixel changes a colour.
TEST_F(HeadlessPageOptions, SelectorKeepsTheElementsBorderBoxWithThePaddingAroundIt) {
    // Far below the first screen, and an element taller than the view, made of three colours.
    // At 1,024 pixels wide the page is drawn in bands of 8,000 rows: the box is in the third, the
    // tall element crosses from the first into the second.
    const std::string below =
        Serve("/below.html", Html(Box(150, 17300) + "<div style=\"height:30000px\"></div>"));
    // The element covers page rows 6,500 to 9,499. The band edge at row 8,000 is its row 1,500, in
    // the middle of the green part, while the colour changes at its rows 1,000 and 2,000 check
    // that no rows are lost or doubled.
    const std::string tall =
        Serve("/tall.html",
              Html("<div style=\"height:6500px\"></div><div id=\"tall\" style=\"margin-left:100px;"
                   "width:400px\"><div style=\"height:1000px;background:#ff0000\"></div><div "
                   "style=\"height:1000px;background:#00ff00\"></div><div style=\"height:1000px;"
                   "background:#0000ff\"></div></div><div style=\"height:500px\"></div>"));
    // At the page's top left corner and at its bottom right one.
    const std::string corner = Serve("/corner.html", Html(Box(0, 0)));
    // 724 + 300 = 1,024, the width of the view, and 1,000 + 200 = 1,200, the height of the page,
    // so the box touches both edges.
    const std::string end = Serve(
        "/end.html", Html("<div style=\"height:1000px\"></div><div id=\"box\" style=\"margin-left:"
                          "724px;width:300px;height:200px;background:" +
                          Css(kBoxColour) + "\"></div>"));
    // The arguments begin with the page's address. The points in seen are counted from the top
    // left corner of the picture, not of the page.
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int width;
        int height;
        std::vector<Seen> seen;
    };
    // With padding 10 the box grows to 320 x 220 and its border starts at 10, 10. At the page's
    // corner there is no room to the left or above, so the picture is 310 x 210 and the border
    // stays at 0, 0. At the far corner, padding 20 is kept on the left and top alone, giving 320 x
    // 220 with the box reaching the last pixel.
    const std::vector<Case> cases = {
        {"the box",
         {below, "--selector", "#box"},
         300,
         200,
         {{0, 0, kBorderColour},
          {299, 199, kBorderColour},
          {1, 1, kBoxColour},
          {298, 198, kBoxColour},
          {150, 100, kBoxColour}}},
        {"the box and its padding",
         {below, "--selector", "div#box", "--padding", "10"},
         320,
         220,
         {{0, 0, kBackground},
          {9, 9, kBackground},
          {10, 10, kBorderColour},
          {309, 209, kBorderColour},
          {11, 11, kBoxColour},
          {310, 210, kBackground},
          {319, 219, kBackground}}},
        {"taller than the view",
         {tall, "--selector", "#tall"},
         400,
         3000,
         {{0, 0, 0xff0000},
          {399, 999, 0xff0000},
          {0, 1000, 0x00ff00},
          {200, 2000, 0x0000ff},
          {399, 2999, 0x0000ff}}},
        {"padding at the top left edge",
         {corner, "--selector", "#box", "--padding", "10"},
         310,
         210,
         {{0, 0, kBorderColour}, {299, 199, kBorderColour}, {309, 209, kBackground}}},
        {"padding at the bottom right edge",
         {end, "--selector", "#box", "--padding", "20"},
         320,
         220,
         {{0, 0, kBackground},
          {19, 19, kBackground},
          {20, 20, kBoxColour},
          {319, 219, kBoxColour}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = dir_.File(std::string(c.label) + ".bmp");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--output", file});
        const ProgramOutcome outcome = Run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The size is also part of what the program prints, for instance "300 x 200".
        EXPECT_NE(outcome.out.find(std::to_string(c.width) + " x " + std::to_string(c.height)),
                  std::string::npos)
            << outcome.out;
        const Picture picture(file);
        // Asserted rather than expected: with another size the points below could lie outside the
        // picture's data.
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        for (const Seen& seen : c.seen) {
            EXPECT_EQ(picture.At(seen.x, seen.y), seen.colour) << seen.x << ", " << seen.y;
        }
    }
}

// Each case is a single page that loads but cannot be captured as asked. The exit status is 1, the
// reason goes to standard error and no output file is left.
TEST_F(HeadlessPageOptions, APageTheOptionsCannotActOnFailsWithTheReasonAndWritesNothing) {
    const std::string page =
        Serve("/page.html", Html(Box(10, 10) + "<div id=\"gone\" style=\"display:none\">x</div>"
                                               "<div id=\"flat\" style=\"height:0\"></div>"));
    // The script fails on its second line, reading a property of null, so the message must carry
    // the engine's own TypeError.
    const std::string script = dir_.File("throws.js");
    WriteBytes(script, "const broken = null;\nbroken.length;\n");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are looked for as parts of the error text, so those ending in "(SyntaxError: " or
    // "of null" leave the rest of the engine's wording open. The two cases that could never finish
    // by themselves set --timeout 3 to end soon. Where --hide is given twice, the valid selector
    // comes first and the message must name the second.
    const std::vector<Case> cases = {
        {"no match", {"--selector", "#nothing"}, "no element matches #nothing"},
        {"invalid selector", {"--selector", "p["}, "--selector p[ is not a valid selector ("},
        {"invalid selector to hide",
         {"--hide", "#box", "--hide", "a{}b"},
         "--hide a{}b is not a valid selector (SyntaxError: "},
        {"not shown", {"--selector", "#gone"}, "the element #gone matches has an empty box"},
        {"no height", {"--selector", "#flat"}, "the element #flat matches has an empty box"},
        {"a script that throws",
         {"--javascript", "throw new Error('the script broke')"},
         "the --javascript code failed: Error: the script broke"},
        {"a script file that throws",
         {"--javascript", "@" + script},
         "the --javascript code failed: TypeError: Cannot read properties of null"},
        {"a promise rejected",
         {"--javascript",
          "new Promise((_, reject) => setTimeout(() => reject(new "
          "RangeError('too late')), 200))"},
         "the --javascript code failed: RangeError: too late"},
        {"a promise never settled",
         {"--javascript", "new Promise(() => {})", "--timeout", "3"},
         "the promise of the --javascript code did not settle within 3 seconds"},
        {"code that is no JavaScript",
         {"--javascript", "document.title = ("},
         "--javascript is not valid JavaScript (SyntaxError: "},
        {"an expression that is no JavaScript",
         {"--wait-for", "window.ready =="},
         "--wait-for is not valid JavaScript (SyntaxError: "},
        {"an expression that throws",
         {"--wait-for", "window.nothing.ready"},
         "the --wait-for expression failed: TypeError: Cannot read properties of undefined"},
        {"an expression never true",
         {"--wait-for", "window.ready === true", "--timeout", "3"},
         "the --wait-for expression did not become true within 3 seconds: window.ready === true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One name for all the cases, since none of them may create it.
        const std::string file = dir_.File("failed.png");
        std::vector<std::string> args = {page, "--output", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        QElapsedTimer clock;
        // Started before the program is, so its start-up counts towards the limit as well.
        clock.start();
        const ProgramOutcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("orbisk --capture: " + c.message), std::string::npos)
            << outcome.err;
        EXPECT_FALSE(fs::exists(file));
        // Within the time the page has, not the default two minutes.
        EXPECT_LT(clock.elapsed(), 30000);
    }
}

// Runs one page with and without --hide. The run without it proves that the banners and the button
// are drawn where the points are read; the other must show the background there.
TEST_F(HeadlessPageOptions, HiddenElementsAreMissingFromThePictureThoseAddedLaterToo) {
    // A banner and a chat button, and a second banner that comes half a second after the page
    // has loaded, with a mark that shows it came.
    const std::string page = Serve(
        "/hide.html",
        Html("<div class=\"banner\" style=\"position:fixed;left:0;top:0;width:100%;height:80px;"
             "background:#ff0000\"></div><div id=\"chat\" style=\"position:fixed;right:20px;"
             "bottom:20px;width:60px;height:60px;background:#ffff00\"></div><div id=\"mark\" "
             "style=\"position:absolute;left:0;top:400px;width:50px;height:50px\"></div><div "
             "style=\"height:1200px\"></div><script>addEventListener('load', () => setTimeout(() "
             "=> { const late = document.createElement('div'); late.className = 'banner'; "
             "late.style.cssText = 'position:absolute;left:0;top:600px;width:100%;height:80px;"
             "background:#ff00ff'; document.body.appendChild(late); "
             "document.getElementById('mark').style.background = '#00ff00'; }, 500));</script>"));
    struct Case {
        const char* label;
        std::vector<std::string> args;
        uint32_t banner;
        uint32_t chat;
        uint32_t late;
    };
    // Both cases wait 1.5 seconds, which leaves the banner added at half a second time to appear.
    const std::vector<Case> cases = {
        {"shown", {"--wait", "1.5"}, 0xff0000, 0xffff00, 0xff00ff},
        {"hidden",
         {"--hide", ".banner", "--hide", "#chat", "--wait", "1.5"},
         kBackground,
         kBackground,
         kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = dir_.File(std::string(c.label) + ".bmp");
        std::vector<std::string> args = {page, "--output", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramOutcome outcome = Run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const Picture picture(file);
        ASSERT_EQ(picture.width, 1024);
        // The height comes from the 1,200-pixel block, so it is the same whether the other
        // elements are hidden or not.
        ASSERT_EQ(picture.height, 1200);
        EXPECT_EQ(picture.At(500, 40), c.banner);
        // The fixed button stands where it stands with the page at its top.
        EXPECT_EQ(picture.At(1024 - 50, 768 - 50), c.chat);
        // The mark changes in the same callback that adds the late banner, and --hide does not
        // match it. Without this check the hidden case would also pass if the banner had not been
        // added yet.
        EXPECT_EQ(picture.At(25, 425), 0x00ff00u) << "the late banner never came";
        EXPECT_EQ(picture.At(500, 640), c.late);
    }
}

// Reads a single block whose colour tells which change had been made by the time the picture was
// drawn: none, the page's own after six seconds, or the script's.
TEST_F(HeadlessPageOptions, WaitsAndScriptsChangeWhatIsDrawn) {
    // The page turns from the first colour to the second six seconds after it loaded: long
    // enough that a capture without a wait is drawn before, even on a busy machine.
    const std::string page =
        Serve("/late.html",
              Html("<div id=\"colour\" style=\"height:500px;background:" + Css(kFirstColour) +
                   "\"></div><script>addEventListener('load', () => setTimeout(() => { "
                   "document.getElementById('colour').style.background = '" +
                   Css(kSecondColour) + "'; window.ready = true; }, 6000));</script>"));
    const std::string script = dir_.File("paint.js");
    // The file opens with a line comment, so its line break has to survive: joined into one line,
    // the assignment would be part of the comment and the block would keep its first colour.
    WriteBytes(script,
               "// paints the block\ndocument.getElementById('colour').style.background = '" +
                   Css(kScriptColour) + "';\n");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        uint32_t colour;
    };
    // The waits of 7 seconds outlast the page's 6. The script cases expect a third colour, which
    // the page never sets itself. In the last case --wait-for stands before --javascript on the
    // command line, yet the script runs first, so the order of the arguments does not decide the
    // order of the work.
    const std::vector<Case> cases = {
        {"as loaded", {}, kFirstColour},
        {"after --wait", {"--wait", "7"}, kSecondColour},
        // The wait comes on top of the page's time.
        {"after --wait longer than --timeout", {"--wait", "7", "--timeout", "2"}, kSecondColour},
        {"after --wait-for", {"--wait-for", "window.ready === true"}, kSecondColour},
        {"changed by a script",
         {"--javascript",
          "document.getElementById('colour').style.background = '" + Css(kScriptColour) + "'"},
         kScriptColour},
        {"changed by a script file", {"--javascript", "@" + script}, kScriptColour},
        // The promise is waited for; the page's own change comes later.
        {"changed once a promise is fulfilled",
         {"--javascript",
          "new Promise(done => setTimeout(() => { "
          "document.getElementById('colour').style.background = '" +
              Css(kScriptColour) + "'; done(); }, 300))"},
         kScriptColour},
        // The script comes first, --wait-for then sees what it did.
        {"a script, then --wait-for",
         {"--wait-for", "window.painted", "--javascript",
          "document.getElementById('colour').style.background = '" + Css(kScriptColour) +
              "'; window.painted = true"},
         kScriptColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = dir_.File(std::string(c.label) + ".bmp");
        std::vector<std::string> args = {page, "--output", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramOutcome outcome = Run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The block is 500 pixels high and as wide as the page, so 100, 100 lies well within it.
        EXPECT_EQ(Picture(file).At(100, 100), c.colour);
    }
}

// The code is the page's to run, even where its policy forbids making code of text.
TEST_F(HeadlessPageOptions, CodeRunsOnAPageWhosePolicyForbidsEval) {
    HttpServer::Response strict(QByteArray::fromStdString(Html(
        "<div id=\"colour\" style=\"height:500px;background:" + Css(kFirstColour) + "\"></div>")));
    // The policy restricts scripts alone, so the inline styles that colour the block still apply.
    // It also bars inline scripts, and the page has none.
    strict.headers.append(
        qMakePair(QByteArray("Content-Security-Policy"), QByteArray("script-src 'self'")));
    server_.Serve("/strict.html", strict);
    const std::string page = server_.Url("/strict.html").toStdString();
    const std::string file = dir_.File("strict.bmp");
    // Both pieces of code are statements rather than one expression: the script awaits at its top
    // level and the --wait-for code ends in a return. Each declares its own const block, which
    // would clash if they shared one scope.
    const ProgramOutcome outcome =
        Run({page, "--output", file, "--javascript",
             "const block = document.getElementById('colour');\nawait new Promise(done => "
             "setTimeout(done, 200));\nblock.style.background = '" +
                 Css(kScriptColour) + "';\nwindow.painted = true;",
             "--wait-for",
             "const block = document.getElementById('colour');\nreturn "
             "window.painted && block !== null"});
    // A script refused by the policy, or a condition that never became true, would end in a
    // failure status here, before the picture is read.
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Picture(file).At(100, 100), kScriptColour);
}

// Runs the same page and script twice, with --verbose as the one difference besides the file name.
// The console message must reach standard error in the first run and stay out of it in the second.
TEST_F(HeadlessPageOptions, VerboseShowsThePagesConsoleMessages) {
    const std::string page = Serve("/page.html", Html("<p>page</p>"));
    const std::vector<std::string> args = {page, "--javascript",
                                           "console.log('hello from the script')"};
    std::vector<std::string> verbose = args;
    verbose.insert(verbose.end(), {"--output", dir_.File("verbose.png"), "--verbose"});
    const ProgramOutcome shown = Run(verbose);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("hello from the script"), std::string::npos) << shown.err;

    std::vector<std::string> quiet = args;
    quiet.insert(quiet.end(), {"--output", dir_.File("quiet.png")});
    const ProgramOutcome kept = Run(quiet);
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.err.find("hello from the script"), std::string::npos) << kept.err;
}

// Captures two pages in one batch, one with the element and one without. The page without it is
// reported as failed, while the other is still written with the selector and padding applied.
TEST_F(HeadlessPageOptions, ABatchActsOnEveryPageAndReportsThePageWithoutAMatch) {
    const std::string withBox =
        Serve("/box.html", Html(Box(40, 900) + "<div style=\"height:1500px\"></div>"));
    const std::string without = Serve("/plain.html", Html("<p>no box here</p>"));
    // The page with the box has no p element, and still succeeds: a --hide selector that matches
    // nothing is no error, unlike a --selector that matches nothing.
    const ProgramOutcome outcome =
        Run({withBox, without, "--output-dir", dir_.File("out"), "--format", "bmp", "--selector",
             "#box", "--padding", "5", "--hide", "p", "--jobs", "2"});
    // A batch in which some page failed ends with 3, unlike the 1 of a failed single page and the
    // 2 of a usage error.
    EXPECT_EQ(outcome.status, 3) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string line;
    int reported = 0;
    // Standard output holds one JSON object a line. With two jobs the pages may finish in either
    // order, so each line is matched by its address and not by its position.
    while (std::getline(lines, line)) {
        const QJsonObject report =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const std::string address = report["address"].toString().toStdString();
        ++reported;
        if (address == withBox) {
            EXPECT_TRUE(report["error"].isNull()) << line;
            // 300 + 2 x 5 = 310 and 200 + 2 x 5 = 210. The border therefore starts at 5, 5 and the
            // middle of the box is at 155, 105.
            EXPECT_EQ(report["width"].toInt(), 310) << line;
            EXPECT_EQ(report["height"].toInt(), 210) << line;
            const Picture picture(report["file"].toString().toStdString());
            EXPECT_EQ(picture.At(0, 0), kBackground);
            EXPECT_EQ(picture.At(5, 5), kBorderColour);
            EXPECT_EQ(picture.At(155, 105), kBoxColour);
        } else {
            EXPECT_EQ(address, without) << line;
            EXPECT_EQ(report["error"].toString().toStdString(), "no element matches #box") << line;
        }
    }
    // The checks in the loop pass over a line that is not there, so the count makes sure both
    // pages were reported.
    EXPECT_EQ(reported, 2) << outcome.out;
    // The one file, the batch's record and its list of files being written.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.File("out")), fs::directory_iterator{}), 3);
}

// Mistakes in the options must be found before any page is fetched or output created, for a single
// capture and for a batch alike.
TEST_F(HeadlessPageOptions, BadValuesAreUsageErrorsAndNothingIsLoaded) {
    const std::string page = Serve("/page.html", Html(Box(10, 10)));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // 1001 and 601 are whole numbers just past what is accepted, and the words are no numbers at
    // all; both kinds get the same message. missing.js is never written, so reading the script
    // file has to fail while the options are being checked.
    const std::vector<Case> cases = {
        {{"--padding", "10"}, "--padding needs the element, given with --selector CSS"},
        {{"--selector", "#box", "--padding", "1001"}, "--padding needs a whole number"},
        {{"--selector", "#box", "--padding", "wide"}, "--padding needs a whole number"},
        {{"--selector", ""}, "--selector needs a CSS selector"},
        {{"--hide", ""}, "--hide needs a CSS selector"},
        {{"--wait", "601"}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait", "soon"}, "--wait needs a number of seconds from 0 to 600"},
        {{"--wait-for", ""}, "--wait-for needs a JavaScript expression"},
        {{"--javascript", "@" + dir_.File("missing.js")},
         "--javascript cannot read the file " + dir_.File("missing.js")},
    };
    // Runs all nine cases with each kind of output, 18 runs in total, and expects the same status
    // and message from both.
    for (const auto& output : {std::vector<std::string>{"--output", dir_.File("a.png")},
                               std::vector<std::string>{"--output-dir", dir_.File("batch")}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(output.front() + " " + c.message);
            std::vector<std::string> args = {page};
            args.insert(args.end(), output.begin(), output.end());
            args.insert(args.end(), c.args.begin(), c.args.end());
            const ProgramOutcome outcome = Run(args);
            EXPECT_EQ(outcome.status, 2) << outcome.err;
            // One line naming the mistake, and where to read more.
            EXPECT_TRUE(outcome.err.starts_with("orbisk --capture: " + c.message)) << outcome.err;
            EXPECT_TRUE(outcome.err.ends_with("\nTry 'orbisk --capture --help'.\n")) << outcome.err;
            // Two line breaks mean the message and the hint are all there is, with no further
            // warnings in between.
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        }
    }
    // Counted over all the runs above, so a single request from any of them fails the test. The
    // server is this test's own, so no other test adds to the count.
    EXPECT_EQ(server_.RequestCount("/page.html"), 0);
    EXPECT_FALSE(fs::exists(dir_.File("a.png")));
    EXPECT_FALSE(fs::exists(dir_.File("batch")));
}

}  // namespace
}  // namespace orbisk::test
