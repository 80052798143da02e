/*
 * Runs the BMP conversion command inside the test process and checks its exit status, its messages
 * and the files it leaves behind. Each test gets a directory of its own, writes input files there,
 * calls `Convert` with command-line arguments and reads the outputs back. Status 0 stands for
 * success, 2 for a mistake in the arguments and 1 for a failure while reading or writing. Failing
 * runs are also checked by listing the directory, which must hold no new file. The inputs come
 * mainly from `SampleBmps`, whose order some tests rely on.
 */
#include "imaging/convert/ConvertCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/Bitmap.h"
#include "imaging/BmpBytes.h"
#include "imaging/ImageFiles.h"
#include "support/DecodedPicture.h"

namespace orbisk::imaging {
namespace {

namespace fs = std::filesystem;
using testing::InfoHeader;
using testing::MakeBmp;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Passes string streams in place of the console, so that normal output and error messages can be
// checked separately.
Outcome Convert(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunConvertCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Builds colour table words of the form 0x00RRGGBB, each different from the others. For the 16
// entries used here no channel carries into the next: entry 15 is 0xE1A569.
std::vector<uint32_t> Palette(size_t n) {
    std::vector<uint32_t> colors;
    for (size_t i = 0; i < n; ++i) {
        colors.push_back(static_cast<uint32_t>(i * 0x0F0B07));
    }
    return colors;
}

// BMP files of every depth and compression the reader accepts, 6 x 4 pixels.
std::vector<std::pair<std::string, std::string>> SampleBmps() {
    std::vector<std::pair<std::string, std::string>> files;
    // Tests pick samples by position, 4 for the 24-bit file and 6 for RLE8, so new samples belong
    // at the end of the list.
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        Bitmap bitmap(6, 4, bits);
        for (int32_t y = 0; y < 4; ++y) {
            for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
                // Values above 255 wrap in the cast. The aim is only that bytes differ along a row
                // and between rows, so that shifted or swapped rows are noticed.
                bitmap.ScanLine(y)[i] = static_cast<uint8_t>(y * 50 + i * 13);
            }
        }
        if (bits <= 8) {
            // The table has an entry for each value a pixel can take, 2, 16 or 256, so any byte
            // pattern in the rows is a valid set of indices.
            std::vector<PaletteEntry> palette(size_t{1} << bits);
            for (size_t i = 0; i < palette.size(); ++i) {
                palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7),
                              static_cast<uint8_t>(255 - i)};
            }
            bitmap.SetPalette(palette);
        }
        std::ostringstream stream;
        bitmap.SaveToStream(stream);
        files.emplace_back(std::to_string(bits) + "-bit", stream.str());
    }
    // Six pixels of colour 1, end of line, three literal pixels 2, 3, 4 with a padding byte, three
    // pixels of colour 5, end of bitmap. Only two of the four rows are written, so the reader must
    // also cope with rows the data leaves out.
    files.emplace_back("RLE8", MakeBmp({6, 4, 8, 1, 16, 40, {}}, Palette(16),
                                       {6, 1, 0, 0, 0, 3, 2, 3, 4, 0, 3, 5, 0, 1}));
    // Six pixels alternating 1 and 2, end of line, a jump of two pixels right and one row up,
    // three pixels 4, 5, 4, then end of bitmap. The jump leaves gaps inside the picture.
    files.emplace_back("RLE4", MakeBmp({6, 4, 4, 2, 0, 40, {}}, Palette(16),
                                       {6, 0x12, 0, 0, 0, 2, 2, 1, 3, 0x45, 0, 1}));
    // The negative height marks rows stored from the top. The masks give red 5, green 6 and blue 5
    // bits, and the two pixels are white, 0xFFFF, and pure red, 0xF800, low byte first.
    files.emplace_back("5-6-5 top-down", MakeBmp({2, -1, 16, 3, 0, 40, {}}, {0xF800, 0x7E0, 0x1F},
                                                 {0xFF, 0xFF, 0x00, 0xF8}));
    // With a 124-byte header the masks are part of the header itself, so no colour words follow
    // it. The pixel reads as blue 1, green 2 and red 3, and the fourth byte lies outside all three
    // masks.
    files.emplace_back("32-bit bit fields, long header",
                       MakeBmp({1, 1, 32, 3, 0, 124, {0xFF0000, 0xFF00, 0xFF}}, {}, {1, 2, 3, 4}));
    return files;
}

// Gives each test an empty directory named after it and removes it afterwards, so that `Files`
// lists exactly what the test and the command wrote.
class ConvertCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orbisk-convert-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted run skips `TearDown`, and its leftover files would break the directory
        // listings compared later.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the command opens the path. An existing file of that name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Directory iteration has no fixed order, so the names are sorted to be comparable. Sorting is
    // by byte value, which puts "out.JPG" before "out.bmp".
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that cannot be opened reads as an empty string, so callers compare the content or its
    // size instead of relying on an error.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

TEST_F(ConvertCommand, HelpPrintsTheUsage) {
    const Outcome run = Convert({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ConvertUsage());
    EXPECT_NE(run.out.find("orbisk --convert INPUT.bmp OUTPUT"), std::string::npos);
    EXPECT_TRUE(run.err.empty());
}

TEST_F(ConvertCommand, UsageMistakesAreExplainedAndWriteNothing) {
    const std::string input = WriteFile("in.bmp", SampleBmps()[4].second);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The path has no extension on purpose: it serves as a case of its own and as the stem for the
    // others.
    const std::string out = Path("out");
    // The input is a valid BMP throughout, so only the arguments can cause the failure. "0x10" has
    // the right form but a width of 0, and "640" lacks the height.
    const std::vector<Case> cases = {
        {{}, "give one input BMP file and one output file"},
        {{input}, "give one input BMP file and one output file"},
        {{input, out + ".png", "extra"}, "give one input BMP file and one output file"},
        {{input, out + ".gif"}, "the output file must end in .png, .jpg, .jpeg or .bmp"},
        {{input, out}, "the output file must end in .png, .jpg, .jpeg or .bmp"},
        {{input, out + ".png", "--dither"}, "unknown option --dither"},
        {{input, out + ".jpg", "--quality", "101"}, "--quality needs a whole number from 0 to 100"},
        {{input, out + ".jpg", "--quality", "-5"}, "--quality needs a whole number from 0 to 100"},
        {{input, out + ".jpg", "--quality", "6x"}, "--quality needs a whole number from 0 to 100"},
        {{input, out + ".jpg", "--quality"}, "--quality needs a value"},
        {{input, out + ".png", "--quality", "50"}, "--quality applies only to JPEG output"},
        {{input, out + ".jpg", "--colors", "256"}, "--colors 256 applies only to PNG output"},
        {{input, out + ".png", "--colors", "16"}, "--colors"},
        {{input, out + ".png", "--resize", "0x10"}, "--resize needs WIDTHxHEIGHT"},
        {{input, out + ".png", "--resize", "640"}, "--resize needs WIDTHxHEIGHT"},
        {{input, out + ".png", "--resize", "100000x100000"}, "is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome run = Convert(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos);
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"in.bmp"});
}

TEST_F(ConvertCommand, BrokenInputFailsCleanlyAndKeepsAnExistingOutput) {
    // The content is no PNG at all, so any rewrite of the file, even a partial one, would change
    // what is read back at the end.
    const std::string existing = WriteFile("out.png", "older picture");
    struct Case {
        std::string name;
        std::string bytes;
        const char* message;
    };
    std::string notBmp = SampleBmps()[4].second;
    // A BMP starts with the letters "BM". Changing the second spoils the file type and leaves the
    // rest intact.
    notBmp[1] = 'X';
    // Dropping the last four bytes removes the final run and the end-of-bitmap mark, so the data
    // stops in the middle of the picture.
    const std::string rle = SampleBmps()[6].second;
    const std::vector<Case> cases = {
        {"not a BMP", notBmp, "LoadDIBFromStream: File type is invalid"},
        {"cut RLE", rle.substr(0, rle.size() - 4), "LoadDIBFromStream: Stream read error"},
        {"empty", "", "LoadDIBFromStream: Stream read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = WriteFile("in.bmp", c.bytes);
        // Only out.png exists beforehand. It shows that an old file survives, while the other two
        // names show that a failed run creates nothing.
        for (const char* output : {"out.png", "out.jpg", "out.bmp"}) {
            const Outcome run = Convert({input, Path(output)});
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("Cannot read " + input + ": " + c.message), std::string::npos)
                << run.err;
        }
    }
    const Outcome missing = Convert({Path("missing.bmp"), Path("out.png")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Cannot open " + Path("missing.bmp")), std::string::npos);
    EXPECT_EQ(Read(existing), "older picture");
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.png"}));
}

// Reads a four-byte number, high byte first, as PNG stores them. Each char goes through `uint8_t`,
// since a signed char such as 0xFF would otherwise spread its sign over the higher bits. The
// string must reach at least to `at + 3`.
uint32_t BigEndian(const std::string& s, size_t at) {
    return (uint32_t{static_cast<uint8_t>(s[at])} << 24) |
           (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | static_cast<uint8_t>(s[at + 3]);
}

// JPEG frame size from the first SOF0 marker.
std::pair<int, int> JpegSize(const std::string& s) {
    // Starts after the two-byte start marker and walks from segment to segment. The bound keeps
    // the furthest byte read, `i + 8`, within the string.
    for (size_t i = 2; i + 9 < s.size();) {
        const auto marker = static_cast<uint8_t>(s[i + 1]);
        const size_t length =
            (static_cast<uint8_t>(s[i + 2]) << 8) | static_cast<uint8_t>(s[i + 3]);
        if (marker == 0xC0) {
            // The frame header stores height before width, so the two are swapped to return width
            // first.
            return {(static_cast<uint8_t>(s[i + 7]) << 8) | static_cast<uint8_t>(s[i + 8]),
                    (static_cast<uint8_t>(s[i + 5]) << 8) | static_cast<uint8_t>(s[i + 6])};
        }
        // The stored length counts its own two bytes but not the two of the marker. A segment at 2
        // with length 16 is thus followed by one at 20.
        i += 2 + length;
    }
    return {0, 0};
}

TEST_F(ConvertCommand, ConvertsEveryReadableBmpToEachFormat) {
    for (const auto& [name, bytes] : SampleBmps()) {
        SCOPED_TRACE(name);
        const std::string input = WriteFile("in.bmp", bytes);
        Bitmap original;
        std::istringstream stream(bytes);
        original.LoadFromStream(stream);
        const int32_t w = original.Width();
        const int32_t h = original.Height();

        ASSERT_EQ(Convert({input, Path("out.png"), "--colors", "256"}).status, 0);
        const std::string png = Read(Path("out.png"));
        // The signature takes 8 bytes and the IHDR chunk 25, so a longer file is sure to hold all
        // the header bytes read below.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian(png, 16), static_cast<uint32_t>(w));
        EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(h));
        // Bit depth 8 with colour type 3 means one palette index per pixel, even for inputs that
        // have only 2 or 16 colours.
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 3);

        // Without --colors, every colour as it is.
        ASSERT_EQ(Convert({input, Path("out.png")}).status, 0);
        const std::string rgb = Read(Path("out.png"));
        EXPECT_EQ(test::PngColourType(rgb), 2);
        const test::DecodedPicture decoded = test::DecodePng(rgb);
        ASSERT_TRUE(decoded.decoded);
        ASSERT_EQ(decoded.width, w);
        ASSERT_EQ(decoded.height, h);
        for (int32_t y = 0; y < h; ++y) {
            std::vector<uint8_t> bgr(static_cast<size_t>(w) * 3);
            original.ReadRowAsBgr(y, bgr.data());
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = &bgr[size_t(x) * 3];
                // PNG is lossless, so every pixel must match exactly. The BGR bytes are put
                // together as 0xRRGGBB to compare with the decoded value.
                ASSERT_EQ(decoded.Pixel(x, y), uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                    << x << ", " << y;
            }
        }

        // The capital letters check that the format is chosen without regard to case. JPEG changes
        // colours slightly, so only the size is compared.
        ASSERT_EQ(Convert({input, Path("out.JPG")}).status, 0);
        EXPECT_EQ(JpegSize(Read(Path("out.JPG"))), std::make_pair(w, h));

        ASSERT_EQ(Convert({input, Path("out.bmp")}).status, 0);
        Bitmap back;
        std::ifstream file(Path("out.bmp"), std::ios::binary);
        back.LoadFromStream(file);
        ASSERT_EQ(back.Width(), w);
        ASSERT_EQ(back.Height(), h);
        EXPECT_EQ(back.BitsPerPixel(), original.BitsPerPixel());
        for (int32_t y = 0; y < h; ++y) {
            std::vector<uint8_t> a(static_cast<size_t>(w) * 3);
            std::vector<uint8_t> b(a.size());
            original.ReadRowAsBgr(y, a.data());
            back.ReadRowAsBgr(y, b.data());
            // Rows are compared as colours rather than file bytes, because a compressed or
            // top-down input need not be written back in the same layout.
            EXPECT_EQ(a, b) << "row " << y;
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.JPG", "out.bmp", "out.png"}));
        // Without this, an output left from one sample could hide that the next one wrote nothing.
        for (const char* f : {"out.JPG", "out.bmp", "out.png"}) {
            fs::remove(Path(f));
        }
    }
}

TEST_F(ConvertCommand, ResizesSharpensAndSetsTheJpegQuality) {
    Bitmap page(120, 300, 32);
    for (int32_t y = 0; y < 300; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            // Draws blocks 3 pixels wide and 5 high, alternating between 20 and 230. Such hard
            // edges give JPEG detail to lose, which makes the file sizes differ clearly by
            // quality.
            std::fill_n(page.ScanLine(y) + 4 * x, 3, (x / 3 + y / 5) % 2 == 0 ? 20 : 230);
        }
    }
    std::ostringstream stream;
    page.SaveToStream(stream);
    const std::string input = WriteFile("page.bmp", stream.str());

    ASSERT_EQ(Convert({input, Path("small.bmp"), "--resize", "72x180", "--sharpen"}).status, 0);
    Bitmap small;
    std::ifstream file(Path("small.bmp"), std::ios::binary);
    small.LoadFromStream(file);
    EXPECT_EQ(small.Width(), 72);
    EXPECT_EQ(small.Height(), 180);
    // The page had 32 bits per pixel, so a resized picture comes out as 24-bit, unlike a plain BMP
    // conversion, which keeps the depth.
    EXPECT_EQ(small.BitsPerPixel(), 24);

    ASSERT_EQ(Convert({input, Path("sharp.bmp"), "--sharpen"}).status, 0);
    EXPECT_EQ(Convert({input, Path("low.jpg"), "--quality", "5"}).status, 0);
    EXPECT_EQ(Convert({input, Path("default.jpg")}).status, 0);
    EXPECT_EQ(Convert({input, Path("high.jpeg"), "--quality", "100"}).status, 0);
    // Places the default quality strictly between 5 and 100 without fixing its value.
    EXPECT_LT(fs::file_size(Path("low.jpg")), fs::file_size(Path("default.jpg")));
    EXPECT_LT(fs::file_size(Path("default.jpg")), fs::file_size(Path("high.jpeg")));
}

TEST_F(ConvertCommand, UnwritableOutputIsReported) {
    const std::string input = WriteFile("in.bmp", SampleBmps()[4].second);
    for (const char* name : {"page.png", "page.jpg", "page.bmp"}) {
        // The directory "missing" is never created, so opening the output fails for each format
        // although the input is good.
        const std::string output = (dir_ / "missing" / name).string();
        const Outcome run = Convert({input, output});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Cannot "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(output), std::string::npos) << run.err;
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"in.bmp"});
}

TEST_F(ConvertCommand, TooTallForJpegIsRefusedWithoutAFile) {
    std::ostringstream stream;
    Bitmap(1, 65501, 24).SaveToStream(stream);
    const std::string input = WriteFile("tall.bmp", stream.str());
    // The arguments are well formed and the limit shows only once the page's size is known, hence
    // status 1 and not 2.
    const Outcome run = Convert({input, Path("tall.jpg")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(JpegSizeError(1, 65501).what()), std::string::npos) << run.err;
    EXPECT_EQ(Files(), std::vector<std::string>{"tall.bmp"});
    // The same page converts to PNG, which shows that the height is refused for JPEG alone.
    EXPECT_EQ(Convert({input, Path("tall.png")}).status, 0);
}

}  // namespace
}  // namespace orbisk::imaging
