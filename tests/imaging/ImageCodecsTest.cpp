/*
 * Tests the image helpers from the outside: encoder lookup by MIME type, saving as JPEG,
 * converting between Bitmap and RgbImage, and resizing. The JPEG tests fill a bitmap with known
 * colours or take a blank image, save it into a folder that the fixture empties before and after
 * the test, and decode the result directly with libjpeg. The conversion and resize tests stay in
 * memory and compare pixel bytes. Pixels lie in memory as blue, green, red, while decoded JPEG
 * rows are red, green, blue, so the expected values swap ends between the two.
 */
#include "imaging/ImageCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

namespace orbisk::imaging {
namespace {

namespace fs = std::filesystem;

// Matching is by the whole string and by case: IMAGE/JPEG, the near miss image/jpg and the empty
// string all give -1.
TEST(FindEncoder, FindsExactMimeTypesOnly) {
    struct Case {
        const char* mime;
        int index;
    };
    const std::vector<Case> cases = {
        {"image/bmp", 0},  {"image/jpeg", 1}, {"image/png", 2}, {"IMAGE/JPEG", -1},
        {"image/jpg", -1}, {"image/gif", -1}, {"", -1},
    };
    EncoderId jpeg{};
    ASSERT_EQ(FindEncoder("image/jpeg", jpeg), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        EncoderId clsid{};
        // A pattern that neither a zeroed nor a default id would have, so a failed lookup that
        // cleared the id would show.
        clsid.fill(0xAB);
        EXPECT_EQ(FindEncoder(c.mime, clsid), c.index);
        if (c.index < 0) {
            // No match leaves the class id untouched.
            EXPECT_TRUE(
                std::all_of(clsid.begin(), clsid.end(), [](uint8_t b) { return b == 0xAB; }));
        }
    }
    // The index for PNG is checked in the table above, so here just the id matters: two encoders
    // must not share one.
    EncoderId png{};
    FindEncoder("image/png", png);
    EXPECT_NE(png, jpeg);
}

// Blue rises from left to right and green from top to bottom, both from 0 to 255, so a swapped
// channel, flipped row or cut edge shows up. The max keeps a side of one pixel from dividing by
// zero. It writes three bytes a pixel, so bits must be 24 or 32; at 32 the fourth byte keeps what
// the bitmap started with.
Bitmap Gradient(int32_t width, int32_t height, int bits) {
    Bitmap bitmap(width, height, bits);
    const int step = bits / 8;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = bitmap.ScanLine(y) + x * step;
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = 128;
        }
    }
    return bitmap;
}

class GdiplusBridgeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orbisk-bridge-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An earlier run that was stopped before TearDown may have left files here, which would
        // upset FileCount.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Counts the entries directly in the folder, so a leftover temporary file would count as well
    // as the picture.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }
    fs::path dir_;
};

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Returns a result with width 0 when the file can't be opened. Rows are packed without padding, so
// pixel (x, y) starts at (y * width + x) * 3.
DecodedJpeg DecodeJpeg(const fs::path& path) {
    DecodedJpeg result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return result;
    }
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // The output format has to be chosen after the header is read, which sets the default, and
    // before decompression starts, which fixes the output size and format.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    result.width = static_cast<int>(cinfo.output_width);
    result.height = static_cast<int>(cinfo.output_height);
    result.rgb.resize(static_cast<size_t>(result.width) * result.height * 3);
    // Each read moves output_scanline on by the rows delivered. All rows have to be read before
    // jpeg_finish_decompress, which treats an early end as an error.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &result.rgb[static_cast<size_t>(cinfo.output_scanline) * result.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return result;
}

TEST_F(GdiplusBridgeFiles, JpegQualityUpTo100IsWrittenAndAbove100LeavesTheFileAlone) {
    for (const int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const auto image = BitmapToRgbImage(Gradient(40, 30, bits));
        const fs::path path = dir_ / "page.jpg";
        ASSERT_TRUE(SaveRgbImageAsJpeg(*image, 100, path.string()));
        const DecodedJpeg decoded = DecodeJpeg(path);
        EXPECT_EQ(decoded.width, 40);
        EXPECT_EQ(decoded.height, 30);
        // Pixel (39, 29) is blue 255, green 255, red 128.
        const uint8_t* last = &decoded.rgb[(29 * 40 + 39) * 3];
        // JPEG is lossy even at quality 100, hence the margin of 6.
        EXPECT_NEAR(last[0], 128, 6);
        EXPECT_NEAR(last[1], 255, 6);
        EXPECT_NEAR(last[2], 255, 6);
        // Size and time together show that the file was not touched: a rewrite with the same bytes
        // would keep the size but change the time.
        const auto before = fs::file_size(path);
        const auto beforeTime = fs::last_write_time(path);
        EXPECT_FALSE(SaveRgbImageAsJpeg(*image, 101, path.string()));
        EXPECT_EQ(fs::file_size(path), before);
        EXPECT_EQ(fs::last_write_time(path), beforeTime);
        EXPECT_TRUE(SaveRgbImageAsJpeg(*image, 0, path.string()));
        // Quality 0 is a valid setting, and the smaller size proves that the existing file was
        // replaced.
        EXPECT_LT(fs::file_size(path), before);
        // The second depth saves over the first one's file, so one entry means that no temporary
        // file stayed behind.
        EXPECT_EQ(FileCount(), 1u);
    }
}

TEST_F(GdiplusBridgeFiles, JpegRefusesImagesBeyondItsSizeLimit) {
    // libjpeg writes at most 65,500 pixels either way; the format's own limit is 65,535.
    for (const auto& [width, height] :
         {std::pair{65536, 1}, std::pair{1, 65536}, std::pair{65501, 1}, std::pair{1, 65535}}) {
        const RgbImage image(width, height, 24);
        EXPECT_FALSE(SaveRgbImageAsJpeg(image, 60, (dir_ / "long.jpg").string()));
    }
    // A refused size must not leave an empty or partial file under the target name.
    EXPECT_EQ(FileCount(), 0u);
    const RgbImage tallest(1, 65500, 24);
    EXPECT_TRUE(SaveRgbImageAsJpeg(tallest, 60, (dir_ / "long.jpg").string()));
    EXPECT_EQ(DecodeJpeg(dir_ / "long.jpg").height, 65500);
}

// Failure is reported by the return value; an exception would fail this test.
TEST_F(GdiplusBridgeFiles, JpegIntoAMissingFolderFailsCleanly) {
    const RgbImage image(4, 4, 24);
    EXPECT_FALSE(SaveRgbImageAsJpeg(image, 60, (dir_ / "missing" / "page.jpg").string()));
}

TEST(RgbImageToBitmap, ComesBackAsTwentyFourBitsWithTheSameColours) {
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        Bitmap source(3, 2, bits);
        // Palette entries are given as red, green, blue, while rows hold blue, green, red: {200,
        // 100, 50} comes out as 50, 100, 200.
        if (bits <= 8) {
            source.SetPalette({{200, 100, 50}, {1, 2, 3}});
        }
        for (int32_t y = 0; y < 2; ++y) {
            for (size_t i = 0; i < source.RowBytes(); ++i) {
                // Indexed rows get 0x5A and 0x5B; deeper ones get bytes that differ by row and
                // column, such as 40 + 14 = 54 for byte 2 of row 1.
                source.ScanLine(y)[i] = static_cast<uint8_t>(bits <= 8 ? 0x5A + y : 40 * y + 7 * i);
            }
        }
        const auto back = RgbImageToBitmap(*BitmapToRgbImage(source));
        EXPECT_EQ(back->BitsPerPixel(), 24);
        if (bits == 1) {
            // 0x5A: pixels 0, 1, 0 are the first, second and first palette colours.
            EXPECT_EQ(std::vector<uint8_t>(back->ScanLine(0), back->ScanLine(0) + 9),
                      (std::vector<uint8_t>{50, 100, 200, 3, 2, 1, 50, 100, 200}));
        }
        // The source's own conversion to 24 bits is the reference at every depth; 9 bytes are
        // three pixels of three.
        for (int32_t y = 0; y < 2; ++y) {
            std::vector<uint8_t> expected(9);
            source.ReadRowAsBgr(y, expected.data());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), back->ScanLine(y)));
        }
    }
}

// Gathers byte c of each pixel, row by row, without row padding; c must be below the bytes per
// pixel.
std::vector<uint8_t> Channel(const RgbImage& image, int c) {
    std::vector<uint8_t> values;
    const int step = image.BitsPerPixel() / 8;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            values.push_back(image.Pixels().ScanLine(y)[x * step + c]);
        }
    }
    return values;
}

// One-pixel black and white stripes, the worst case for aliasing.
std::unique_ptr<RgbImage> Stripes(int32_t width, int32_t height, int bits) {
    auto image = std::make_unique<RgbImage>(width, height, bits);
    const int step = bits / 8;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Sets the three colour bytes alone, so at 32 bits the fourth byte keeps its initial
            // value.
            std::fill_n(image->Pixels().ScanLine(y) + x * step, 3, x % 2 == 0 ? 0 : 255);
        }
    }
    return image;
}

TEST(ResizeRgbImage, KindsScaleAsNamed) {
    // Nearest neighbour picks one source pixel: halving stripes keeps only one colour.
    auto nearest = Stripes(8, 2, 24);
    ASSERT_TRUE(ResizeRgbImage(nearest, 4, 1, kInterpolationNearestNeighbor));
    EXPECT_EQ(nearest->Width(), 4);
    EXPECT_EQ(nearest->Height(), 1);
    EXPECT_EQ(Channel(*nearest, 0), std::vector<uint8_t>(4, 255));

    // The high-quality kinds pre-filter when shrinking: stripes become even grey instead of
    // beating black and white.
    for (const uint8_t kind :
         {kInterpolationHighQualityBilinear, kInterpolationHighQualityBicubic}) {
        SCOPED_TRACE(int{kind});
        auto image = Stripes(1200, 4, 32);
        // 1200 to 722 is not a whole ratio, so plain sampling would drift in and out of step with
        // the stripes. A filtered result stays between 88 and 168.
        ASSERT_TRUE(ResizeRgbImage(image, 722, 3, kind));
        EXPECT_EQ(image->BitsPerPixel(), 32);
        for (const uint8_t v : Channel(*image, 1)) {
            ASSERT_NEAR(v, 128, 40);
        }
    }

    // Flat areas stay flat at any scale and kind.
    for (const uint8_t kind : {1, 2, 3, 0}) {
        auto flat = std::make_unique<RgbImage>(7, 5, 24);
        for (int32_t y = 0; y < 5; ++y) {
            std::fill_n(flat->Pixels().ScanLine(y), 21, 77);
        }
        // One side grows from 7 to 19 while the other shrinks from 5 to 3, so both directions are
        // covered; 19 * 3 gives the 57 values.
        ASSERT_TRUE(ResizeRgbImage(flat, 19, 3, kind));
        EXPECT_EQ(Channel(*flat, 2), std::vector<uint8_t>(57, 77)) << int{kind};
    }

    // Enlarging with bilinear interpolation keeps the ends and blends between them.
    auto ramp = std::make_unique<RgbImage>(2, 1, 24);
    std::fill_n(ramp->Pixels().ScanLine(0) + 3, 3, 200);
    ASSERT_TRUE(ResizeRgbImage(ramp, 4, 1, kInterpolationHighQualityBilinear));
    // Target pixel centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are
    // held at the ends, and the inner two give 200 * 0.25 = 50 and 200 * 0.75 = 150.
    EXPECT_EQ(Channel(*ramp, 0), (std::vector<uint8_t>{0, 50, 150, 200}));
}

TEST(ResizeRgbImage, RefusesEmptySizesAndKeepsTheImage) {
    auto image = Stripes(4, 4, 24);
    const RgbImage* before = image.get();
    EXPECT_FALSE(ResizeRgbImage(image, 0, 4, 2));
    EXPECT_FALSE(ResizeRgbImage(image, 4, -1, 2));
    // The caller's pointer must still hold the same object after a refusal, not a new or empty
    // image.
    EXPECT_EQ(image.get(), before);
}

}  // namespace
}  // namespace orbisk::imaging
