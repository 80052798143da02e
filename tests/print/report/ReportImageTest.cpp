/*
 * Checks how a report image holds a bitmap or JPEG and prints it, and how the JPEG decoder reacts
 * to damaged data. MakeJpeg builds real JPEG bytes in memory, so no image files are needed beside
 * the tests. The fixture prints through a RecordingCanvas and compares the target rectangle and
 * bitmap size of the recorded DrawDib calls. Loading is tested with temporary files, including one
 * that is refused and one that does not exist.
 */
#include "print/report/ReportImage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "print/report/JpegPictureDecoder.h"
#include "print/report/RecordingCanvas.h"
#include "print/report/ReportLayoutPanel.h"

namespace orbisk::report {
namespace {

using Kind = RecordingCanvas::Kind;

// A JPEG of width × height, red on the left half and blue on the right, from libjpeg.
std::vector<std::uint8_t> MakeJpeg(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the program on a fatal error, so there is no return code
    // to test here.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one itself and grows it as needed; the caller has to
    // free it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so this call must follow the assignment above
    // and come before the quality setting.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The row starts zeroed and the loop sets just red and blue, so green stays 0. The same row is
    // written for every scanline.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = x < width / 2 ? 255 : 0;
        row[x * 3 + 2] = x < width / 2 ? 0 : 255;
    }
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // out and size are final once jpeg_finish_compress has flushed the data, so the copy cannot be
    // made earlier.
    std::vector<std::uint8_t> data(out, out + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress does not release the memory destination's buffer.
    std::free(out);
    return data;
}

// The panel has no owner and creates the image itself, so it must be declared before the
// reference.
class ReportImageTest : public ::testing::Test {
protected:
    ReportImageTest() { image.SetParent(&panel); }

    std::vector<RecordingCanvas::Op> Print(const ReportRect& r, double scale,
                                           PrintStatus status = PrintStatus::Print) {
        // Clearing first means the result holds the DrawDib calls of this print alone.
        canvas.ClearOps();
        image.PrintItem(canvas, r, scale, status);
        return canvas.OpsOf(Kind::DrawDib);
    }

    ReportLayoutPanel panel{nullptr};
    ReportImage& image = panel.Create<ReportImage>("Image");
    RecordingCanvas canvas;
};

TEST_F(ReportImageTest, UnstretchedImageIsCutToTheRectOrPrintedAtItsOwnSize) {
    struct Case {
        int bw, bh;
        ReportRect r;
        ReportRect device;
        int dw, dh;
    };
    // Width and height are cut separately to the 50 by 30 rectangle, then the edges are scaled by
    // 2. For the 30 by 10 image the right edge is (10 + 30) * 2 = 80 and the bottom (20 + 10) * 2
    // = 60.
    const Case cases[] = {
        {100, 80, {10, 20, 60, 50}, {20, 40, 120, 100}, 50, 30},  // larger: top-left part
        {30, 10, {10, 20, 60, 50}, {20, 40, 80, 60}, 30, 10},     // smaller: own size
        {100, 10, {10, 20, 60, 50}, {20, 40, 120, 60}, 50, 10},   // wider only
    };
    for (const Case& c : cases) {
        ReportDib dib(c.bw, c.bh, 0x0000FF);
        // A marker in the corner pixel shows which part survives the cut.
        dib.SetPixel(0, 0, 0xABCDEF);
        image.Picture().AssignBitmap(dib);
        const auto ops = Print(c.r, 2.0);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].rect, c.device);
        EXPECT_EQ(ops[0].dibWidth, c.dw);
        EXPECT_EQ(ops[0].dibHeight, c.dh);
        EXPECT_EQ(ops[0].dibTopLeft, 0xABCDEFu) << "the top-left part remains";
    }
}

TEST_F(ReportImageTest, StretchedImageFillsTheRectTruncatedToDevicePixels) {
    image.SetStretch(true);
    image.Picture().AssignBitmap(ReportDib(722, 1018));
    const auto ops = Print({37, 54, 759, 1072}, 7016.0 / 1123.0);
    ASSERT_EQ(ops.size(), 1u);
    // The scale is about 6.2476. The right edge, 759 * 6.2476 = 4741.9, gives 4741 and so tells
    // truncation from rounding.
    EXPECT_EQ(ops[0].rect, (ReportRect{231, 337, 4741, 6697}));
    // The bitmap is handed over at its full size; stretching is left to the canvas.
    EXPECT_EQ(ops[0].dibWidth, 722);
}

TEST_F(ReportImageTest, PrintsOnlyWithPstPrintAndAGraphic) {
    EXPECT_TRUE(Print({0, 0, 10, 10}, 1.0).empty()) << "no graphic";
    // A bitmap with no width counts as empty even though its height is 5.
    image.Picture().AssignBitmap(ReportDib(0, 5));
    EXPECT_TRUE(Print({0, 0, 10, 10}, 1.0).empty()) << "empty graphic";
    image.Picture().AssignBitmap(ReportDib(5, 5));
    EXPECT_TRUE(Print({0, 0, 10, 10}, 1.0, PrintStatus::LinesOnly).empty());
    EXPECT_EQ(Print({0, 0, 10, 10}, 1.0).size(), 1u);
}

TEST_F(ReportImageTest, JpegIsDecodedWhenPrinted) {
    image.Picture().AssignJpeg(MakeJpeg(40, 20));
    EXPECT_EQ(image.Picture().GraphicKind(), ReportPicture::Kind::Jpeg);
    EXPECT_EQ(image.Picture().Width(), 40);
    const auto ops = Print({0, 0, 100, 100}, 1.0);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].rect, (ReportRect{0, 0, 40, 20}));
    const ReportDib decoded = image.Picture().ToBitmap();
    // JPEG is lossy, so colours are compared with a threshold, at points well away from the red
    // and blue border.
    EXPECT_GT(decoded.Pixel(2, 2) >> 16, 0xF0u) << "red on the left";
    EXPECT_GT(decoded.Pixel(37, 2) & 0xFF, 0xF0u) << "blue on the right";
}

TEST_F(ReportImageTest, PictureFilesMustBeJpeg) {
    const auto dir = std::filesystem::temp_directory_path() / "orbisk_report_image_test";
    std::filesystem::create_directories(dir);
    const auto jpegPath = dir / "photo.jpg";
    const auto pngPath = dir / "drawing.png";
    {
        const auto jpeg = MakeJpeg(8, 8);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // LoadFromFile reads them.
        std::ofstream(jpegPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<long>(jpeg.size()));
        std::ofstream(pngPath, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    }
    image.Picture().LoadFromFile(jpegPath.string());
    EXPECT_EQ(image.Picture().Width(), 8);
    try {
        image.Picture().LoadFromFile(pngPath.string());
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "イメージはビットマップかJPEGイメージのみ有効です");
    }
    EXPECT_EQ(image.Picture().Width(), 8) << "a refused file leaves the picture";
    // A file that cannot be opened raises a different error type than a wrong format:
    // invalid_argument is not a runtime_error.
    EXPECT_THROW(image.Picture().LoadFromFile((dir / "missing.jpg").string()), std::runtime_error);
    std::filesystem::remove_all(dir);
}

TEST(JpegPictureDecoderTest, BrokenDataIsAnErrorNotACrash) {
    std::vector<std::uint8_t> jpeg = MakeJpeg(16, 16);
    // Covers no data at all, a bare beginning, a cut inside the headers and bytes that are not a
    // JPEG.
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {}, {0xFF, 0xD8, 0xFF}, {jpeg.begin(), jpeg.begin() + 20}, {'B', 'M', 0, 0}};
    for (const auto& data : inputs) {
        EXPECT_THROW(JpegPictureDecoder::Decode(data), JpegDecodeError) << data.size();
    }
    // A cut-off scan decodes with grey rows (libjpeg warns, no error).
    jpeg.resize(jpeg.size() - 40);
    // The cut removes 40 bytes from the end, so the header with the dimensions is still complete.
    EXPECT_EQ(JpegPictureDecoder::Decode(jpeg).Width(), 16);
}

}  // namespace
}  // namespace orbisk::report
