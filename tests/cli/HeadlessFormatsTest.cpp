/*
 * Runs the program once per case and judges it by exit status, standard output, standard error and
 * the bytes it leaves behind. The fixture registers the pages before a test body starts; a test
 * turns a path into an address with Url, hands it with the options to Capture, then takes the
 * picture from the output file or from run.out. Where pixels are compared, a BMP capture of the
 * same page is the yardstick. The statuses expected are 0 for success, 1 for a picture too large
 * for its format and 2 for options that do not go together.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "support/DecodedPicture.h"
#include "support/HttpServer.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

// The picture `orbisk --capture` writes in each format, decoded by the formats' own libraries,
// of pages from the test's loopback server.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

constexpr int kHangMs = 60000;

// The zero margin makes the page exactly as tall as its body, so the tests can expect exact sizes:
// a 1200px block gives 1200 rows. The title matters too, since the batch test looks for a picture
// named after it.
std::string Html(const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
           "<style>body{margin:0}</style></head><body>" +
           body + "</body></html>";
}

// Thousands of colours: two gradients across each other, as photographs and shadows have.
const char kGradient[] =
    "<div style=\"width:1024px;height:1200px;background:linear-gradient(to bottom,"
    "rgba(0,255,0,0.9),rgba(0,0,0,0)),linear-gradient(to right,#ff0000,#0000ff)\"></div>";

// A few flat colours, which every encoding keeps apart.
const char kBlocks[] =
    "<div style=\"height:150px;background:#c03030\"></div>"
    "<div style=\"height:150px;background:#30c030\">Text</div>";

// GoogleTest builds a new fixture for each test, so no test sees another's files or requests.
// Cases within one test do share dir_ and must clear or avoid each other's files.
class HeadlessFormats : public testing::Test {
protected:
    HeadlessFormats() {
        server_.ServeHtml("/gradient.html", QByteArray::fromStdString(Html(kGradient)));
        server_.ServeHtml("/blocks.html", QByteArray::fromStdString(Html(kBlocks)));
        // 17000 lies above the 16,383 pixels a WebP file can have on a side; the other two pages,
        // 1200 and 300 pixels tall, fit.
        server_.ServeHtml("/tall.html", QByteArray::fromStdString(
                                            Html("<div style=\"height:17000px;background:#3030c0\">"
                                                 "</div>")));
    }

    std::string Url(const char* path) const { return server_.Url(path).toStdString(); }

    // Does not check the status: refusals are as much a result here as pictures are, so each
    // caller compares run.status itself.
    ProgramOutcome Capture(const std::vector<std::string>& args) {
        QStringList arguments{"--capture"};
        for (const auto& arg : args) {
            arguments << QString::fromStdString(arg);
        }
        return RunWithoutDisplay(arguments, {}, kHangMs);
    }

    // The page's capture as BMP, decoded: what the other formats are held to.
    DecodedPicture Reference(const char* path) {
        const std::string file = dir_.File("reference.bmp");
        const ProgramOutcome run = Capture({Url(path), "--output", file});
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // A failed run therefore carries on from here, and the caller has to check the picture it
        // gets.
        EXPECT_EQ(run.status, 0) << run.err;
        imaging::Bitmap bitmap;
        std::ifstream in(file, std::ios::binary);
        bitmap.LoadFromStream(in);
        DecodedPicture picture{true, bitmap.Width(), bitmap.Height(), {}};
        // One row at three bytes a pixel, reused for each row.
        std::vector<uint8_t> bgr(size_t(bitmap.Width()) * 3);
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            bitmap.ReadRowAsBgr(y, bgr.data());
            for (int32_t x = 0; x < bitmap.Width(); ++x) {
                // Swaps blue and red, since the decoded pictures are compared as RGB. A pixel of
                // the #c03030 block is read as 30 30 c0 and stored as c0 30 30.
                picture.rgb.insert(picture.rgb.end(), {bgr[x * 3 + 2], bgr[x * 3 + 1], bgr[x * 3]});
            }
        }
        return picture;
    }

    TempDir dir_;
    HttpServer server_;
};

// The gradient page of some thousands of colours: kept by a PNG, reduced to 256 with
// --colors 256, written to a file or to standard output alike.
TEST_F(HeadlessFormats, APngKeepsEveryColourUnlessToldToUse256) {
    // Both colour bounds are inclusive. The colour type is the one in the PNG header, where 2 is
    // truecolour and 3 is a palette.
    struct Case {
        const char* name;
        std::vector<std::string> options;  // after the address
        bool toStandardOutput;
        int colourType;
        size_t fewestColours;
        size_t mostColours;
    };
    const std::string file = dir_.File("page.png");
    // The floor of 2000 rules out a picture reduced to a palette, and SIZE_MAX leaves the top
    // open. For the reduced ones, the floor of 2 rules out a blank picture.
    const Case cases[] = {
        {"a .png file", {"--output", file}, false, 2, 2000, SIZE_MAX},
        {"--colors 256", {"--output", file, "--colors", "256"}, false, 3, 2, 256},
        {"standard output", {"--output", "-", "--format", "png"}, true, 2, 2000, SIZE_MAX},
        {"standard output, 256 colours",
         {"--output", "-", "--format", "png", "--colors", "256"},
         true,
         3,
         2,
         256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path. Without the removal, a picture left by an earlier case could
        // pass for this one's, and the check that standard output leaves no file would fail.
        fs::remove(file);
        std::vector<std::string> args{Url("/gradient.html")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramOutcome run = Capture(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string png = c.toStandardOutput ? run.out : ReadBytes(file);
        if (c.toStandardOutput) {
            EXPECT_FALSE(fs::exists(file));
        } else {
            // Compares the whole of standard output, so an extra line would fail it as well.
            EXPECT_EQ(run.out, file + ": 1024 x 1200 pixels\n");
        }
        EXPECT_EQ(PngColourType(png), c.colourType);
        const DecodedPicture picture = DecodePng(png);
        // Ends the test if the bytes do not decode, as size and colour count would then mean
        // nothing.
        ASSERT_TRUE(picture.decoded);
        EXPECT_EQ(picture.width, 1024);
        EXPECT_EQ(picture.height, 1200);
        const size_t colours = DistinctColours(picture);
        EXPECT_GE(colours, c.fewestColours);
        EXPECT_LE(colours, c.mostColours);
    }
}

// Captures one page at quality 20, at 95 and with no quality given, then expects the file sizes in
// the order 20, default, 95. The gradients give the encoder detail to lose, which is what makes
// the sizes differ.
TEST_F(HeadlessFormats, TheJpegQualityGivenSetsItsSize) {
    std::vector<uintmax_t> sizes;
    for (const char* quality : {"20", "95"}) {
        const std::string file = dir_.File(std::string("q") + quality + ".jpg");
        const ProgramOutcome run =
            Capture({Url("/gradient.html"), "--output", file, "--quality", quality});
        ASSERT_EQ(run.status, 0) << run.err;
        // These three bytes open a JPEG file. An empty file makes substr return an empty string,
        // so the comparison fails instead of throwing.
        EXPECT_EQ(ReadBytes(file).substr(0, 3), "\xFF\xD8\xFF");
        sizes.push_back(fs::file_size(file));
    }
    const std::string plain = dir_.File("plain.jpg");
    ASSERT_EQ(Capture({Url("/gradient.html"), "--output", plain}).status, 0);
    // The index follows the loop's order: 0 is quality 20 and 1 is quality 95.
    EXPECT_LT(sizes[0], fs::file_size(plain));
    EXPECT_LT(fs::file_size(plain), sizes[1]);
}

// A lossless WebP, to a file or to standard output, holds the page's pixels exactly; a lossy one
// comes close.
TEST_F(HeadlessFormats, AWebpHoldsThePagesPixels) {
    const DecodedPicture reference = Reference("/blocks.html");
    // Reference marks its picture as decoded whatever happened, so the height is what shows that
    // there are rows to compare with.
    ASSERT_GT(reference.height, 0);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool toStandardOutput;
        bool exact;  // else each channel within a few steps on average, text edges blurred
    };
    const std::string file = dir_.File("page.webp");
    const Case cases[] = {
        {"lossless", {"--output", file, "--lossless"}, false, true},
        {"lossless to standard output",
         {"--output", "-", "--format", "webp", "--lossless"},
         true,
         true},
        {"lossy", {"--output", file, "--quality", "90"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{Url("/blocks.html")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramOutcome run = Capture(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string webp = c.toStandardOutput ? run.out : ReadBytes(file);
        const DecodedPicture picture = DecodeWebp(webp);
        ASSERT_TRUE(picture.decoded);
        ASSERT_EQ(picture.width, reference.width);
        ASSERT_EQ(picture.height, reference.height);
        if (c.exact) {
            // Compares every channel of every pixel; a mismatch is reported without printing the
            // pixels.
            EXPECT_TRUE(picture.rgb == reference.rgb);
            continue;
        }
        // Averages the absolute differences, so that brighter and darker pixels cannot cancel out.
        // For 1024 x 300 pixels there are 921,600 channels, and a mean below 3.0 allows a total of
        // just under 2,764,800. Indexing the reference with the same i relies on the equal width
        // and height asserted above.
        double total = 0;
        for (size_t i = 0; i < picture.rgb.size(); ++i) {
            total += std::abs(int(picture.rgb[i]) - int(reference.rgb[i]));
        }
        EXPECT_LT(total / double(picture.rgb.size()), 3.0);
    }
}

// A page taller than a WebP file holds is refused once measured, before it is drawn: nothing is
// written, to a file or to standard output.
TEST_F(HeadlessFormats, APageTooTallForWebpIsRefusedAndNothingWritten) {
    const std::string file = dir_.File("tall.webp");
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"--output", file},
          std::vector<std::string>{"--output", "-", "--format", "webp"}}) {
        std::vector<std::string> args{Url("/tall.html")};
        args.insert(args.end(), output.begin(), output.end());
        const ProgramOutcome run = Capture(args);
        // EXPECT lets the remaining checks and the second kind of output run even if this one
        // fails.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("A WebP file can be at most 16,383 pixels wide and tall (this "
                               "image is 1024 x 17000 pixels)."),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(HeadlessFormats, ABatchWritesItsPicturesInTheFormatAndQualityGiven) {
    const std::string folder = dir_.File("out");
    const ProgramOutcome run = Capture({Url("/blocks.html"), "--output-dir", folder, "--format",
                                        "webp", "--quality", "50", "--jobs", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The batch names the picture after the page's title, which Html sets to "t", with the
    // extension of the format.
    const std::string file = folder + "/t.webp";
    ASSERT_TRUE(fs::exists(file)) << run.out;
    EXPECT_TRUE(DecodeWebp(ReadBytes(file)).decoded);
}

// Each case must end with status 2, name its mistake on standard error and leave both standard
// output and the folder empty. The folder check covers the cases together, since a file left by
// one would also fail those after it.
TEST_F(HeadlessFormats, MistakenCombinationsAreUsageErrors) {
    struct Case {
        std::vector<std::string> options;
        const char* message;
    };
    const Case cases[] = {
        {{"--output", "-"}, "--output - needs the picture's format, given with --format"},
        {{"--output", "-", "--format", "png", "--json"},
         "--json cannot share standard output with the picture of --output -"},
        {{"--output", dir_.File("a.bmp"), "--quality", "50"},
         "--quality is for a JPEG or WebP picture"},
        {{"--output", dir_.File("a.png"), "--lossless"}, "--lossless is for a WebP picture"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{Url("/blocks.html")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramOutcome run = Capture(args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(dir_.Path()));
    }
}

}  // namespace
}  // namespace orbisk::test
