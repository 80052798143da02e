/*
 * Runs the conversion as a separate process and judges it by exit status, error text and the files
 * left behind. One parameterised test converts the same corpus bitmap to three formats and reads
 * each result back with Qt; another feeds it text under a bitmap's name and expects a refusal.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

// `orbisk --convert` run as a program, with no display: what it writes, what it says and how it
// ends.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

constexpr int kHangMs = 60000;
const std::string kCorpus = ORBISK_TEST_CORPUS;

ProgramOutcome Convert(const std::string& input, const std::string& output) {
    return RunWithoutDisplay(
        {"--convert", QString::fromStdString(input), QString::fromStdString(output)}, {}, kHangMs);
}

struct Written {
    const char* file;
    const char* format;  // as QImageReader names what it finds in the file
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter as its file
// name instead of raw bytes.
void PrintTo(const Written& written, std::ostream* os) {
    *os << written.file;
}

class ConvertProgram : public testing::TestWithParam<Written> {};

TEST_P(ConvertProgram, WritesThePictureInTheFormatItsNameAsksFor) {
    TempDir dir;
    const std::string input = kCorpus + "/rle8.bmp";
    const std::string output = dir.File(GetParam().file);
    const ProgramOutcome run = Convert(input, output);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    QImageReader reader(QString::fromStdString(output));
    // The reader must judge by the bytes: left to the extension, it could be steered by the very
    // name the program was given.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format().toStdString(), GetParam().format);
    const QImage written = reader.read();
    ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(written.size(), QImage(QString::fromStdString(input)).size());
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertProgram,
                         testing::Values(Written{"converted.png", "png"},
                                         Written{"converted.jpg", "jpeg"},
                                         Written{"converted.bmp", "bmp"}),
                         [](const testing::TestParamInfo<Written>& info) {
                             // Test names may hold letters and digits but no dot, so the format
                             // serves as the suffix and not the file name; it must differ between
                             // rows.
                             return std::string(info.param.format);
                         });

TEST(ConvertProgramRefusal, AFileThatIsNoBitmapEndsWithAMessageAndWritesNothing) {
    TempDir dir;
    const std::string input = dir.File("notes.bmp");
    // The name says bitmap and the content does not, so the refusal has to come from reading the
    // file.
    WriteBytes(input, "these are notes, not a picture\n");
    const std::string output = dir.File("broken.png");
    const ProgramOutcome run = Convert(input, output);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.err.starts_with("orbisk --convert: Cannot read " + input + ": ")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(output));
    // Nor a half-written file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orbisk::test
