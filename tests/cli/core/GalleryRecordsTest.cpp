#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "cli/core/GalleryRecords.h"
#include "cli/core/GalleryThumbnail.h"
#include "imaging/Bitmap.h"
#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

GalleryEntry Entry(const std::string& file, const std::string& title) {
    GalleryEntry entry;
    entry.outcome = BatchTally::Outcome::Written;
    entry.address = "http://alice@example.com/" + file;
    entry.link = entry.address;
    entry.title = title;
    entry.file = file;
    entry.thumbnail = file + ".jpg";
    entry.thumbnailWidth = 320;
    entry.thumbnailHeight = 410;
    entry.width = 1024;
    entry.height = 1310;
    entry.bytes = 98765;
    entry.seconds = 1.5;
    entry.warnings = {"the server answered 404", "a \"quoted\"\tnote\n"};
    return entry;
}

void ExpectSame(const GalleryEntry& read, const GalleryEntry& written) {
    EXPECT_EQ(read.file, written.file);
    EXPECT_EQ(read.thumbnail, written.thumbnail);
    EXPECT_EQ(read.thumbnailWidth, written.thumbnailWidth);
    EXPECT_EQ(read.thumbnailHeight, written.thumbnailHeight);
    EXPECT_EQ(read.address, written.address);
    EXPECT_EQ(read.link, written.link);
    EXPECT_EQ(read.title, written.title);
    EXPECT_EQ(read.width, written.width);
    EXPECT_EQ(read.height, written.height);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_DOUBLE_EQ(read.seconds, written.seconds);
    EXPECT_EQ(read.warnings, written.warnings);
    EXPECT_EQ(read.outcome, BatchTally::Outcome::Written);
}

TEST(GalleryRecordsText, ReadsBackWhatWasWrittenAndLeavesOutWhatCannotBeRead) {
    const GalleryEntry rtl = Entry("שלום.png", "שלום \"עולם\" <&> \x01 日本語 😀");
    const GalleryEntry alpha = Entry("Alpha.png", "Alpha");
    GalleryEntry alphaAgain = Entry("Alpha.png", "Alpha, captured again");
    alphaAgain.bytes = 5;
    const std::string cut = GalleryRecordLine(Entry("Cut.png", "Cut"));
    const std::string text = GalleryRecordLine(alpha) + "not json\n" + GalleryRecordLine(rtl) +
                             R"({"file":"../elsewhere.png","thumbnail":"x.jpg"})"
                             "\n" +
                             R"({"file":"a.png","thumbnail":"../../.bashrc"})"
                             "\n" +
                             R"({"file":".orbisk-batch"})"
                             "\n" +
                             "\n" + GalleryRecordLine(alphaAgain) + cut.substr(0, cut.size() / 2);
    const std::vector<GalleryEntry> entries = ReadGalleryRecords(text);
    ASSERT_EQ(entries.size(), 2u);
    ExpectSame(entries[0], alphaAgain);
    // Control characters are escaped on the way out and come back the same.
    ExpectSame(entries[1], rtl);

    // \u escapes, surrogate pairs among them, as any JSON writer may give them.
    const std::vector<GalleryEntry> escaped = ReadGalleryRecords(
        R"({"file":"e.png","title":"\u00e9\ud83d\ude00\"\/","bytes":null,"extra":[]})");
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_EQ(escaped[0].title, "\xC3\xA9\xF0\x9F\x98\x80\"/");
    EXPECT_EQ(escaped[0].bytes, -1);
}

// A batch resumed after one ended outright: the line it was writing is cut short, the pictures it
// had written are still there, one has since been removed by hand.
TEST(GalleryRecordsFile, KeepsThePicturesStillThereAndAddsOnALineOfItsOwn) {
    const TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const std::string thumbnails = folder + ".thumbs/";
    fs::create_directory(thumbnails);
    const GalleryEntry kept = Entry("Kept.png", "Kept");
    const GalleryEntry removed = Entry("Removed.png", "Removed");
    WriteBytes(folder + "Kept.png", "picture");
    WriteBytes(thumbnails + "Kept.png.jpg", "thumbnail");
    WriteBytes(thumbnails + "Removed.png.jpg", "thumbnail");
    const std::string cut = GalleryRecordLine(Entry("Cut.png", "Cut"));
    WriteBytes(thumbnails + GalleryRecords::kFileName,
               GalleryRecordLine(kept) + GalleryRecordLine(removed) + cut.substr(0, 40));

    {
        GalleryRecords records(thumbnails, folder);
        ASSERT_TRUE(records.Earlier("Kept.png"));
        ExpectSame(*records.Earlier("Kept.png"), kept);
        EXPECT_FALSE(records.Earlier("Removed.png"));
        EXPECT_FALSE(records.Earlier("Cut.png"));
        EXPECT_FALSE(fs::exists(thumbnails + "Removed.png.jpg"));
        EXPECT_TRUE(fs::exists(thumbnails + "Kept.png.jpg"));
        records.Add(Entry("New.png", "New"));
        ASSERT_TRUE(records.Earlier("New.png"));
    }
    EXPECT_EQ(ReadBytes(thumbnails + GalleryRecords::kFileName),
              GalleryRecordLine(kept) + GalleryRecordLine(Entry("New.png", "New")));
}

TEST(GalleryRecordsFile, ALinkInPlaceOfTheRecordIsNotFollowed) {
    const TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    WriteBytes(folder + "notes.txt", "someone else's");
    fs::create_directory(folder + ".thumbs");
    fs::create_symlink(folder + "notes.txt", folder + ".thumbs/pages.jsonl");
    try {
        GalleryRecords records(folder + ".thumbs/", folder);
        FAIL() << "a link was taken for the record";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("pages.jsonl is a symbolic link"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadBytes(folder + "notes.txt"), "someone else's");
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

Decoded DecodeJpeg(const std::string& path) {
    Decoded result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return result;
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    result.width = int(info.output_width);
    result.height = int(info.output_height);
    result.rgb.resize(size_t(result.width) * result.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &result.rgb[size_t(info.output_scanline) * result.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return result;
}

// A picture whose rows from 'from' on are of one colour (blue, green, red in memory).
void Paint(imaging::Bitmap& picture, int32_t from, uint8_t blue, uint8_t green, uint8_t red) {
    for (int32_t y = from; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < picture.Width(); ++x) {
            row[x * 4] = blue;
            row[x * 4 + 1] = green;
            row[x * 4 + 2] = red;
        }
    }
}

// The thumbnail shows the page's top at a readable scale however long the page: a page
// 80,000 pixels tall is not squeezed into a sliver, nor is a long page's bottom in it.
TEST(GalleryThumbnailFile, ShowsThePagesTopAtTheThumbnailsWidth) {
    const TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const struct {
        int32_t width;
        int32_t height;
        int32_t thumbnailWidth;
        int32_t thumbnailHeight;
    } cases[] = {
        {1024, 8000, 320, 480},
        {1024, 1000, 320, 313},
        {200, 150, 200, 150},
        {1600, 3, 320, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        imaging::Bitmap picture(c.width, c.height, 32);
        Paint(picture, 0, 0x30, 0x30, 0xC0);
        // Below what a thumbnail of the top shows, the page turns green.
        Paint(picture, std::min(c.height, 4000), 0x30, 0xC0, 0x30);
        const GalleryThumbnail thumbnail = WriteGalleryThumbnail(picture, folder, "Page #1.png");
        EXPECT_EQ(thumbnail.name, "Page #1.png.jpg");
        EXPECT_EQ(thumbnail.width, c.thumbnailWidth);
        EXPECT_EQ(thumbnail.height, c.thumbnailHeight);
        const Decoded decoded = DecodeJpeg(folder + thumbnail.name);
        ASSERT_EQ(decoded.width, c.thumbnailWidth);
        ASSERT_EQ(decoded.height, c.thumbnailHeight);
        const size_t last = decoded.rgb.size() - 3;
        for (const size_t at : {size_t(0), last}) {
            EXPECT_NEAR(decoded.rgb[at], 0xC0, 12) << at;
            EXPECT_NEAR(decoded.rgb[at + 1], 0x30, 12) << at;
            EXPECT_NEAR(decoded.rgb[at + 2], 0x30, 12) << at;
        }
    }
    // Left and right stay where they were.
    imaging::Bitmap halves(1280, 2000, 32);
    Paint(halves, 0, 0x30, 0x30, 0xC0);
    for (int32_t y = 0; y < halves.Height(); ++y) {
        for (int32_t x = 640; x < 1280; ++x) {
            halves.ScanLine(y)[x * 4] = 0xC0;
            halves.ScanLine(y)[x * 4 + 2] = 0x30;
        }
    }
    WriteGalleryThumbnail(halves, folder, "halves.png");
    const Decoded split = DecodeJpeg(folder + "halves.png.jpg");
    ASSERT_EQ(split.width, 320);
    for (const auto& [x, red, blue] : {std::tuple{4, 0xC0, 0x30}, std::tuple{150, 0xC0, 0x30},
                                       std::tuple{170, 0x30, 0xC0}, std::tuple{316, 0x30, 0xC0}}) {
        const size_t at = (size_t(split.height / 2) * 320 + size_t(x)) * 3;
        EXPECT_NEAR(split.rgb[at], red, 12) << x;
        EXPECT_NEAR(split.rgb[at + 2], blue, 12) << x;
    }

    // 80,000 rows of one row's memory.
    std::vector<uint8_t> row(1024 * 4, 0x80);
    const imaging::Bitmap tall = imaging::Bitmap::View32(1024, 80000, row.data(), 0);
    const GalleryThumbnail thumbnail = WriteGalleryThumbnail(tall, folder, "tall.png");
    EXPECT_EQ(thumbnail.width, 320);
    EXPECT_EQ(thumbnail.height, 480);
    EXPECT_EQ(DecodeJpeg(folder + "tall.png.jpg").height, 480);

    const std::string longName(252, 'n');
    const std::string name = ThumbnailName(longName + ".png");
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".jpg"));
    EXPECT_NE(name, ThumbnailName(longName + ".bmp"));
}

}  // namespace
}  // namespace orbisk::cli
