/*
 * Runs batch captures with a gallery and checks the result at three levels: the JSON lines on
 * standard output, the text of index.html with its records and thumbnails under .thumbs, and the
 * pixels of the gallery when it is captured as a page in turn. Solid pages make each thumbnail
 * recognisable by colour alone. The helpers link the levels: ReportLines and FileNameOf lead from
 * an address to its picture's name, EntryOf from the same address to its part of the HTML, and
 * PixelsOf counts colours in the final capture. Further tests resume a batch, watch one while it
 * runs, and have one refused.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "support/HttpServer.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

// `orbisk --capture ... --output-dir DIR --gallery` as a user runs it, on pages of solid colours
// from the test's loopback server; the gallery it writes is then opened in the browser engine
// itself and looked at on its pixels.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

// Twice the 60000 ms that FollowsTheBatchWhileItRuns may spend waiting inside a single run.
constexpr int kHangMs = 120000;

struct Colour {
    int red;
    int green;
    int blue;
};

// No two colours tested for are within 24 of each other in all three channels, which is twice the
// tolerance in Near, so a pixel cannot count for two of them. The closest pair is this red and the
// failed mark: 16 apart in red, but 48 in green and blue. Keep that distance when adding a colour.
constexpr Colour kRed{0xc0, 0x30, 0x30};
constexpr Colour kGreen{0x30, 0xc0, 0x30};
constexpr Colour kBlue{0x30, 0x30, 0xc0};
constexpr Colour kYellow{0xc0, 0xc0, 0x30};
// The frame of a failed page.
constexpr Colour kFailedMark{0xd0, 0x00, 0x00};

std::string Hex(Colour c) {
    // Room for "#", six digits and the terminating zero: kRed gives "#c03030".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// A page of one colour with no text in it, so that its thumbnail is of that colour alone.
QByteArray Solid(const std::string& title, Colour colour, int height) {
    // The title goes into the markup as it is, so a caller must pass it already escaped, as
    // kOddTitleHtml is.
    return QByteArray::fromStdString(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
        "</title><style>body{margin:0}</style></head><body><div style=\"height:" +
        std::to_string(height) + "px;background:" + Hex(colour) + "\"></div></body></html>");
}

ProgramOutcome Capture(const std::vector<std::string>& args) {
    QStringList arguments{"--capture"};
    for (const auto& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    return RunWithoutDisplay(arguments, {}, kHangMs);
}

// Each line of standard output as a JSON object, by its address.
std::map<std::string, QJsonObject> ReportLines(const std::string& out) {
    std::map<std::string, QJsonObject> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // A line that is not JSON becomes an empty object filed under the empty address, and a
        // repeated address replaces the earlier line. The size of the map is thus the number of
        // distinct addresses.
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        lines[object["address"].toString().toStdString()] = object;
    }
    return lines;
}

// Gives "Red.png" for a path ending in "out/Red.png". A line without a file gives an empty name,
// and so does the empty object that lines[...] creates for an unknown address.
std::string FileNameOf(const QJsonObject& line) {
    return fs::path(line["file"].toString().toStdString()).filename().string();
}

// Reads the bytes in the order blue, green, red. Each channel may be off by 12 either way, which
// absorbs JPEG loss: a red of 192 is matched from 180 to 204.
bool Near(const uint8_t* bgr, Colour c) {
    constexpr int kTolerance = 12;
    return std::abs(bgr[2] - c.red) <= kTolerance && std::abs(bgr[1] - c.green) <= kTolerance &&
           std::abs(bgr[0] - c.blue) <= kTolerance;
}

// How many pixels of the BMP file are of each colour.
std::vector<int> PixelsOf(const std::string& path, const std::vector<Colour>& colours) {
    imaging::Bitmap bitmap;
    std::ifstream in(path, std::ios::binary);
    bitmap.LoadFromStream(in);
    // Starts at zero and keeps the order of the colours passed in, so callers read the counts by
    // position.
    std::vector<int> counts(colours.size());
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadRowAsBgr(y, row.data());
        for (int x = 0; x < bitmap.Width(); ++x) {
            for (size_t c = 0; c < colours.size(); ++c) {
                counts[c] += Near(&row[size_t(x) * 3], colours[c]) ? 1 : 0;
            }
        }
    }
    return counts;
}

// The gallery's <article> for the page of that address.
std::string EntryOf(const std::string& html, const std::string& address) {
    // Searches for the address with its tags, so that a mention elsewhere, as in an error message,
    // is not taken for the entry. The address must be written as the gallery shows it, without a
    // password.
    const size_t at = html.find("<bdi>" + address + "</bdi>");
    if (at == std::string::npos) {
        return {};
    }
    // Goes back from the address to the tag that opens its article, then forward to the one that
    // closes it. With the opening at 100 and the closing at 400, the 300 characters from 100 are
    // returned, without the closing tag.
    const size_t start = html.rfind("<article", at);
    return html.substr(start, html.find("</article>", at) - start);
}

int Count(const std::string& text, const std::string& needle) {
    int count = 0;
    // Moves on by one character after each match, so overlapping matches would count too.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

class HeadlessGallery : public testing::Test {
protected:
    HeadlessGallery() {
        // At 3000 pixels these pages are taller than a thumbnail shows and get cut, while the 800
        // of the odd page fit whole.
        server_.ServeHtml("/red.html", Solid("Red", kRed, 3000));
        server_.ServeHtml("/green.html", Solid("Green", kGreen, 3000));
        server_.ServeHtml("/blue.html", Solid("Blue", kBlue, 3000));
        server_.ServeHtml("/odd.html", Solid(kOddTitleHtml, kYellow, 800));
        HttpServer::Response hang(Solid("Hang", kBlue, 900));
        // Ten minutes, far beyond kHangMs, so the page ends by the program's own timeout and not
        // by an answer.
        hang.delayMs = 600000;
        server_.Serve("/hang.html", hang);
    }

    std::string Url(const char* path) const { return server_.Url(path).toStdString(); }

    // The title as the page's source writes it, and as the page has it.
    static constexpr char kOddTitleHtml[] = "Say &quot;hi&quot; &lt;b&gt; &amp; 'x' שלום עולם";
    static constexpr char kOddTitle[] = "Say \"hi\" <b> & 'x' שלום עולם";

    TempDir dir_;
    HttpServer server_;
};

TEST_F(HeadlessGallery, ShowsEveryPageAsTheEngineDrawsItAndTheFailedOneInARedFrame) {
    const std::string out = dir_.File("out");
    const std::string secret = "Gall3rySecret";
    // Takes off the scheme, leaving host and port, so that a user name and password can be put in
    // front.
    const std::string host = Url("").substr(std::string("http://").size());
    const std::string withPassword = "http://alice:" + secret + "@" + host + "/green.html";
    const std::string unreachable = ClosedPortUrl();
    const ProgramOutcome batch =
        Capture({Url("/red.html"), Url("/odd.html"), withPassword, unreachable, Url("/blue.html"),
                 "--output-dir", out, "--gallery", "--jobs", "2"});
    // Status 3 is what a batch with a failed page ends with, even though its other pages were
    // written.
    EXPECT_EQ(batch.status, 3) << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    // Five addresses mean that the failed page is reported as well, and that none stands for two.
    ASSERT_EQ(lines.size(), 5u) << batch.out;

    const std::string html = ReadBytes(out + "/index.html");
    const std::string records = ReadBytes(out + "/.thumbs/pages.jsonl");
    // The password must appear neither in the page nor in the records. The user name may stay, and
    // the entry is looked up below by the address with only that.
    EXPECT_EQ((html + records).find(secret), std::string::npos);
    EXPECT_NE(html.find("<p class=\"tally\">4 pages written, 0 skipped, 1 failed in "),
              std::string::npos)
        << html;
    // The gallery escapes the title itself rather than copying the page's source: the source has
    // plain apostrophes, but here they are &#39;.
    EXPECT_NE(html.find("<bdi>Say &quot;hi&quot; &lt;b&gt; &amp; &#39;x&#39; שלום עולם</bdi>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find(kOddTitle), std::string::npos);
    EXPECT_NE(
        EntryOf(html, "http://alice@" + host + "/green.html").find("<h2 dir=\"auto\"><bdi>Green"),
        std::string::npos)
        << html;
    const std::string failed = EntryOf(html, unreachable);
    EXPECT_NE(failed.find("class=\"entry failed\""), std::string::npos) << html;
    EXPECT_NE(failed.find("cannot load " + unreachable), std::string::npos) << failed;
    EXPECT_EQ(failed.find("<img"), std::string::npos) << failed;

    // Each thumbnail is a JPEG of the page's top, 320 pixels wide, of the page's colour.
    const struct {
        std::string address;
        Colour colour;
        // Scaling from 1024 to 320 pixels wide turns 800 rows into 800 x 320 / 1024 = 250. The
        // 3000 rows would become 937, so those thumbnails are cut at 480, the top 1536 rows of the
        // page.
        int height;
    } written[] = {
        {Url("/red.html"), kRed, 480},
        {Url("/odd.html"), kYellow, 250},
        {"http://alice@" + host + "/green.html", kGreen, 480},
        {Url("/blue.html"), kBlue, 480},
    };
    for (const auto& page : written) {
        SCOPED_TRACE(page.address);
        const std::string name = FileNameOf(lines[page.address]);
        ASSERT_FALSE(name.empty()) << batch.out;
        // The thumbnail keeps the picture's full name and adds its own extension, as in
        // "Red.png.jpg".
        const std::string thumbnail = out + "/.thumbs/" + name + ".jpg";
        ASSERT_TRUE(ReadBytes(thumbnail).starts_with("\xFF\xD8\xFF")) << thumbnail;
        const QImage image(QString::fromStdString(thumbnail), "JPEG");
        EXPECT_EQ(image.width(), 320);
        EXPECT_EQ(image.height(), page.height);
        // The middle of the thumbnail, row 240 or 125, well away from the edges.
        const QColor centre = image.pixelColor(160, page.height / 2);
        EXPECT_NEAR(centre.red(), page.colour.red, 12);
        EXPECT_NEAR(centre.green(), page.colour.green, 12);
        EXPECT_NEAR(centre.blue(), page.colour.blue, 12);
        EXPECT_NE(EntryOf(html, page.address).find("1024 × "), std::string::npos) << html;
    }

    // The gallery opened from the folder as a browser opens it: the thumbnails are drawn, and
    // so is the failed page's frame.
    const std::string picture = dir_.File("gallery.bmp");
    // Wide enough a window for the gallery's columns; the same program draws the page, so no other
    // browser is needed.
    const ProgramOutcome shown =
        Capture({"file://" + out + "/index.html", "--output", picture, "--width", "1400"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::vector<int> counts = PixelsOf(picture, {kRed, kYellow, kGreen, kBlue, kFailedMark});
    // A thumbnail drawn whole has 320 x 480 pixels (the short page's, 320 x 250); the frame is
    // 6 pixels wide around a box 340 pixels wide.
    EXPECT_GT(counts[0], 140000) << "red";
    EXPECT_GT(counts[1], 70000) << "yellow";
    EXPECT_GT(counts[2], 140000) << "green";
    EXPECT_GT(counts[3], 140000) << "blue";
    EXPECT_GT(counts[4], 5000) << "failed page's frame";
}

// A batch ended early, a picture removed since, and the batch resumed: the pages it skips keep
// their entries and thumbnails, the page captured again has one entry, the new one.
TEST_F(HeadlessGallery, AResumedBatchKeepsThePagesItSkips) {
    const std::string out = dir_.File("out");
    const ProgramOutcome first =
        Capture({Url("/red.html"), Url("/green.html"), "--output-dir", out, "--gallery"});
    ASSERT_EQ(first.status, 0) << first.err;
    std::map<std::string, QJsonObject> lines = ReportLines(first.out);
    const std::string red = FileNameOf(lines[Url("/red.html")]);
    // Removes the picture but leaves its thumbnail and record, so the resumed batch meets a record
    // whose picture is gone.
    fs::remove(out + "/" + FileNameOf(lines[Url("/green.html")]));
    // The line a batch ended outright was writing.
    {
        // Appends half a record with no line end. The inner block closes the stream, which puts
        // the text on disk before the next run reads it.
        std::ofstream records(out + "/.thumbs/pages.jsonl", std::ios::app);
        records << "{\"file\":\"Blue.png\",\"thumbn";
    }

    // Red still has its picture and is skipped; green lost its own and blue never had one, so two
    // are written.
    const ProgramOutcome resumed = Capture({Url("/red.html"), Url("/green.html"), Url("/blue.html"),
                                            "--output-dir", out, "--gallery", "--skip-existing"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("2 pages written, 1 skipped, 0 failed"), std::string::npos)
        << resumed.err;
    const std::string html = ReadBytes(out + "/index.html");
    EXPECT_NE(html.find("<p class=\"tally\">2 pages written, 1 skipped, 0 failed in "),
              std::string::npos)
        << html;
    const std::string skipped = EntryOf(html, Url("/red.html"));
    EXPECT_NE(skipped.find("class=\"entry skipped\""), std::string::npos) << html;
    EXPECT_NE(skipped.find("<bdi>Red</bdi>"), std::string::npos) << skipped;
    EXPECT_NE(skipped.find("src=\".thumbs/" + red + ".jpg\""), std::string::npos) << skipped;
    EXPECT_NE(skipped.find("1024 × 3000 pixels"), std::string::npos) << skipped;
    EXPECT_TRUE(fs::exists(out + "/.thumbs/" + red + ".jpg"));
    // A count of 1 for green shows that its new entry replaced the old one instead of joining it.
    for (const char* path : {"/green.html", "/blue.html"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Count(html, "<bdi>" + Url(path) + "</bdi>"), 1) << html;
        EXPECT_NE(EntryOf(html, Url(path)).find("class=\"entry written\""), std::string::npos);
    }
    // Every line of the records is whole again, one per picture in the folder.
    std::istringstream records(ReadBytes(out + "/.thumbs/pages.jsonl"));
    std::string line;
    int count = 0;
    // A remnant of the half record would show either as a line that does not parse or as one line
    // more than the three for red, green and blue.
    while (std::getline(records, line)) {
        ++count;
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(line)).isObject()) << line;
    }
    EXPECT_EQ(count, 3);
}

// The gallery is rewritten as pages end, not only once the batch has ended.
TEST_F(HeadlessGallery, FollowsTheBatchWhileItRuns) {
    const std::string out = dir_.File("out");
    bool shownWhileRunning = false;
    // Calls RunWithoutDisplay directly because Capture has no way to pass a function that works on
    // the running program. Two jobs let the red page finish while the other still waits.
    const ProgramOutcome batch = RunWithoutDisplay(
        {"--capture", QString::fromStdString(Url("/red.html")),
         QString::fromStdString(Url("/hang.html")), "--output-dir", QString::fromStdString(out),
         "--gallery", "--jobs", "2", "--timeout", "20"},
        {}, kHangMs, [&](QProcess& program) {
            program.closeWriteChannel();
            // qWaitFor handles events between its checks, which keeps program.state() current. The
            // condition also holds once the program has ended, to avoid waiting out the full
            // minute for nothing; the state is therefore checked again afterwards, so that a
            // gallery completed only at the end does not count.
            shownWhileRunning =
                QTest::qWaitFor(
                    [&] {
                        return ReadBytes(out + "/index.html")
                                       .find("1 written, 0 skipped, 0 failed, 1 in progress") !=
                                   std::string::npos ||
                               program.state() == QProcess::NotRunning;
                    },
                    60000) &&
                program.state() != QProcess::NotRunning;
        });
    EXPECT_TRUE(shownWhileRunning) << ReadBytes(out + "/index.html");
    // The waiting page runs into the timeout and counts as failed, hence status 3 and a final
    // tally of one written and one failed.
    EXPECT_EQ(batch.status, 3) << batch.err;
    EXPECT_NE(ReadBytes(out + "/index.html").find("1 page written, 0 skipped, 1 failed in "),
              std::string::npos);
}

// What a gallery must not touch stops the batch before any page loads.
TEST_F(HeadlessGallery, RefusesAFolderWhoseGalleryItMustNotWrite) {
    const std::string own = dir_.File("own");
    fs::create_directory(own);
    WriteBytes(own + "/index.html", "<html>the user's own page</html>");
    const std::string linked = dir_.File("linked");
    fs::create_directory(linked);
    WriteBytes(dir_.File("notes.html"), "<html>the user's notes</html>");
    // The link leads to a file outside the output folder, which writing through it would
    // overwrite.
    fs::create_symlink(dir_.File("notes.html"), linked + "/index.html");
    const std::string busy = dir_.File("busy");
    fs::create_directories(busy + "/.thumbs");
    // Locks the .thumbs directory itself, as a second batch would. O_CLOEXEC keeps the descriptor
    // out of the programs started below; with flock, an inherited one would share this lock.
    const int lock = ::open((busy + "/.thumbs").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the test.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        {own, own + "/index.html is not a batch's gallery"},
        {linked, linked + "/index.html is a symbolic link that leads to no batch's gallery"},
        {busy, "another batch is writing its gallery into this folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const ProgramOutcome refused =
            Capture({Url("/red.html"), "--output-dir", c.folder, "--gallery"});
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        EXPECT_TRUE(refused.out.empty()) << refused.out;
    }
    ::close(lock);
    // Checked after all three refusals: the server saw no request for the page from any of them.
    EXPECT_EQ(server_.RequestCount("/red.html"), 0);
    EXPECT_EQ(ReadBytes(own + "/index.html"), "<html>the user's own page</html>");
    // The link must still be a link, not a file put in its place, and the notes it leads to must
    // be unchanged.
    EXPECT_TRUE(fs::is_symlink(linked + "/index.html"));
    EXPECT_EQ(ReadBytes(dir_.File("notes.html")), "<html>the user's notes</html>");
}

}  // namespace
}  // namespace orbisk::test
