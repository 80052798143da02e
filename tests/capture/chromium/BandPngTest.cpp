/*
 * Checks DecodeBandPng, which decodes the bytes of a PNG into a bitmap its caller has already
 * sized. The pictures are encoded in memory, with channels computed from the coordinates, so an
 * expected pixel needs no stored image. The tests cover the order of the channels, a band that is
 * a view into a larger bitmap, and input that must end in a CaptureError.
 */
#include <gtest/gtest.h>

#include <spng.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/chromium/BandPng.h"
#include "capture/core/CaptureError.h"
#include "imaging/Bitmap.h"

namespace orbisk::capture {
namespace {

// A PNG file of the size given whose pixel (x, y) is (x, y, x + y) in red, green and blue, with
// an alpha channel or without.
std::string MakePng(uint32_t width, uint32_t height, bool alpha, bool interlaced = false) {
    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &pixels[(size_t(y) * width + x) * channels];
            // The casts keep the low eight bits, so values repeat from 256 on. In the 37 x 21
            // picture the largest sum is 36 + 20 = 56, so nothing wraps there.
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = uint8_t(x + y);
            if (alpha) {
                pixel[3] = 255;
            }
        }
    }
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    header.interlace_method = interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    spng_set_ihdr(context, &header);
    EXPECT_EQ(spng_encode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0);
    size_t size = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context, &size, &error);
    std::string png(static_cast<const char*>(buffer), size);
    // spng_get_png_buffer hands the buffer over to its caller, so freeing the context does not
    // release it.
    free(buffer);
    spng_ctx_free(context);
    return png;
}

TEST(BandPngTest, DecodesRedGreenBlueIntoTheBitmapsBlueGreenRedRows) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        // Width and height differ, so exchanged axes cannot pass.
        imaging::Bitmap rows(37, 21, 24);
        DecodeBandPng(MakePng(37, 21, alpha), rows);
        for (int32_t y = 0; y < rows.Height(); ++y) {
            for (int32_t x = 0; x < rows.Width(); ++x) {
                const uint8_t* bgr = rows.ScanLine(y) + x * 3;
                ASSERT_EQ(bgr[2], uint8_t(x)) << x << "," << y;
                ASSERT_EQ(bgr[1], uint8_t(y)) << x << "," << y;
                ASSERT_EQ(bgr[0], uint8_t(x + y)) << x << "," << y;
            }
        }
    }
}

// Rows shared with a larger picture: the decoder writes the band's rows and none below them.
TEST(BandPngTest, WritesOnlyTheRowsOfTheBand) {
    imaging::Bitmap page(8, 6, 24);
    for (int32_t y = 0; y < 6; ++y) {
        std::fill_n(page.ScanLine(y), page.RowBytes(), uint8_t(0xee));
    }
    // The view covers the page's rows 2 and 3. Its stride is measured between two neighbouring
    // rows, so it holds whatever padding a row has.
    imaging::Bitmap band =
        imaging::Bitmap::View24(8, 2, page.ScanLine(2), page.ScanLine(1) - page.ScanLine(0));
    DecodeBandPng(MakePng(8, 2, false), band);
    for (const int32_t y : {0, 1, 4, 5}) {
        EXPECT_EQ(page.ScanLine(y)[0], 0xee) << y;
        EXPECT_EQ(page.ScanLine(y)[page.RowBytes() - 1], 0xee) << y;
    }
    // Byte 1 is the green of the row's first pixel, which MakePng sets to y. The band's row 1 is
    // the page's row 3, so 1 must have replaced 0xee.
    EXPECT_EQ(page.ScanLine(3)[1], 1) << "the band's second row";
}

TEST(BandPngTest, RefusesAnythingButAPictureOfTheBandsSize) {
    // Cutting 40 bytes removes the closing 12-byte IEND chunk and part of what precedes it.
    // Keeping 33 leaves the 8-byte signature and the 25-byte IHDR chunk: length 4, type 4, data
    // 13, checksum 4.
    const std::string good = MakePng(16, 8, false);
    const struct {
        const char* name;
        std::string png;
        const char* reason;
    } cases[] = {
        {"narrower", MakePng(15, 8, false), "15 x 8 pixels where 16 x 8"},
        {"shorter", MakePng(16, 7, false), "16 x 7 pixels where 16 x 8"},
        {"taller", MakePng(16, 9, false), "larger than the 16 x 8 pixels expected"},
        {"far larger", MakePng(4000, 4000, false), "larger than the 16 x 8 pixels expected"},
        {"cut short", good.substr(0, good.size() - 40), ""},
        {"header only", good.substr(0, 33), ""},
        {"no PNG", "GIF89a and more bytes that are no picture", ""},
        {"empty", "", ""},
        {"interlaced", MakePng(16, 8, false, true), "interlaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        imaging::Bitmap rows(16, 8, 24);
        try {
            DecodeBandPng(c.png, rows);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "decoded";
        } catch (const CaptureError& error) {
            EXPECT_NE(error.English().find("could not be read"), std::string::npos)
                << error.English();
            EXPECT_NE(error.English().find(c.reason), std::string::npos) << error.English();
        }
    }
}

}  // namespace
}  // namespace orbisk::capture
