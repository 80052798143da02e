/*
 * Feeds the convert command pictures that claim far more than they hold, and outputs that cannot
 * fit, and checks that each ends with status 1 or 2, a message naming the reason, and no partial
 * output. Tests about memory run the command in a child process with a capped data size and get
 * its status and error text back through a pipe; the others call it directly. Small run-length
 * files stand for huge pictures, since their header can claim any size over two bytes of data.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/BmpBytes.h"
#include "imaging/convert/ConvertCommand.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace orbisk::imaging {
namespace {

namespace fs = std::filesystem;
using test::SmallTmpfs;
using test::TempDir;
using test::WriteBytes;
using testing::InfoHeader;
using testing::MakeBmp;

constexpr rlim_t kMegabyte = rlim_t{1} << 20;

// Besides the command's own codes, the capped run yields -1 when the pipe failed or the child did
// not exit normally, and 99 when its message could not be written whole.
struct Outcome {
    int status;
    std::string err;
};

// Runs the conversion in a child process whose data memory is capped, so that an allocation the
// input should never have caused fails there instead of taking the machine's memory.
Outcome ConvertWithMemoryCap(const std::vector<std::string>& args, rlim_t cap) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {-1, "pipe failed"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Sets the soft and the hard limit in the child alone, so the test process keeps its own
        // memory and later cases start uncapped.
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_DATA, &limit);
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunConvertCommand(args, out, err);
        const std::string text = err.str();
        // The status is passed on only if the whole message was written. The child then leaves by
        // _exit, which skips the exit handlers and stream flushing it inherited from the test
        // process.
        const ssize_t written = ::write(pipeEnds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? status : 99);
    }
    ::close(pipeEnds[1]);
    std::string err;
    char buffer[4096];
    // Reading ends when no write end is open, which is why the parent closes its own first. The
    // pipe is drained before waiting, as a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    int wait = 0;
    ::waitpid(child, &wait, 0);
    return {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, err};
}

Outcome Convert(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunConvertCommand(args, out, err);
    return {status, err.str()};
}

std::string Fixture(const std::string& name) {
    return std::string(ORBISK_HOSTILE_BMP_DIR) + "/" + name;
}

// The order of the names is unspecified, so this suits checks that expect at most one file.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string RunLengthBmp(int32_t width, int32_t height) {
    // An 8-bit RLE8 file with two colours whose data is just the end-of-bitmap mark 0, 1. The file
    // stays tiny whatever width and height it claims.
    return MakeBmp({width, height, 8, 1, 2, 40, {}}, {0, 0xFFFFFF}, {0, 1});
}

// The first string of each set is the output's name, and the rest are options passed after it.
const std::vector<std::vector<std::string>> kOptionSets = {{"out.png"},
                                                           {"out.jpg"},
                                                           {"out.bmp"},
                                                           {"out.bmp", "--sharpen"},
                                                           {"out.png", "--resize", "8x8"}};

struct HostileFile {
    const char* name;
    const char* message;
};

// Files of a few bytes that claim gigabytes (or nothing at all) are refused before their claim
// costs memory: 100 MB of data is more than any of them may take.
TEST(ConvertHostileFile, IsRefusedWithItsReasonWithinAHundredMegabytes) {
    // 65535 x 65535 is 4,294,836,225 pixels: it still fits an unsigned 32-bit number but not a
    // signed one, and lies far above the limit.
    const HostileFile cases[] = {
        {"pixel-offset-past-the-end.bmp",
         "LoadDIBFromStream: Stream read error (the file ends too early)"},
        {"rle8-65535-square.bmp",
         "the image is 65535 x 65535 pixels, more than the limit of 200000000 pixels"},
        {"rle4-65535-square.bmp",
         "the image is 65535 x 65535 pixels, more than the limit of 200000000 pixels"},
        {"zero-width.bmp", "the image is 0 x 1024 pixels; there is nothing to convert"},
    };
    for (const HostileFile& c : cases) {
        for (const auto& options : kOptionSets) {
            SCOPED_TRACE(std::string(c.name) + " " + options.back());
            const TempDir dir;
            std::vector<std::string> args = {Fixture(c.name), dir.File(options[0])};
            args.insert(args.end(), options.begin() + 1, options.end());
            const Outcome run = ConvertWithMemoryCap(args, 100 * kMegabyte);
            // Exactly 1 is required: a child that ended on a signal would give -1 here.
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("Cannot read " + Fixture(c.name) + ": "), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_TRUE(Listing(dir.Path()).empty());
        }
    }
}

TEST(ConvertMaxPixels, RaisesOrLowersThePixelLimit) {
    const TempDir dir;
    const std::string input = dir.File("in.bmp");
    WriteBytes(input, RunLengthBmp(2000, 1000));

    // 2000 x 1000 is 2,000,000 pixels, so 1999999 refuses the picture by one pixel and 2000000
    // below accepts it: the limit itself is allowed.
    const Outcome lowered = Convert({input, dir.File("out.png"), "--max-pixels", "1999999"});
    EXPECT_EQ(lowered.status, 1);
    EXPECT_NE(lowered.err.find("the image is 2000 x 1000 pixels, more than the limit of 1999999 "
                               "pixels (--max-pixels N allows more)"),
              std::string::npos)
        << lowered.err;
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"in.bmp"});

    EXPECT_EQ(Convert({input, dir.File("out.png"), "--max-pixels", "2000000"}).status, 0);

    // The last value is 2 to the power of 64, one more than an unsigned 64-bit number holds. It
    // must be refused as a usage mistake and not wrap round to 0 or another limit.
    for (const char* bad : {"0", "-1", "many", "18446744073709551616"}) {
        SCOPED_TRACE(bad);
        const Outcome run = Convert({input, dir.File("bad.png"), "--max-pixels", bad});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("--max-pixels needs a whole number of pixels above 0"),
                  std::string::npos)
            << run.err;
    }
}

// A few bytes of run-length data cannot hold a picture of hundreds of millions of pixels, yet
// the picture is within the pixel limit: the claim is refused unless the user allows it, and a
// small picture is read whatever its data's length.
TEST(ConvertRunLengthClaim, IsRefusedUnlessSmallOrAllowed) {
    struct Case {
        int32_t side;
        std::vector<std::string> extra;
        int status;
        const char* message;
    };
    // 14000 x 14000 is 196,000,000 pixels, just under the general limit of 200,000,000, so only
    // the run-length rule can refuse it. 2048 x 2048 counts as small and 3000 x 3000 does not,
    // unless the user's limit covers its 9,000,000 pixels.
    const Case cases[] = {
        {14000,
         {},
         1,
         "the image is 14000 x 14000 pixels, more than its 2 bytes of run-length data can "
         "describe (--max-pixels N allows more)"},
        {3000, {}, 1, "the image is 3000 x 3000 pixels, more than its 2 bytes"},
        {2048, {}, 0, ""},
        {3000, {"--max-pixels", "9000000"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const TempDir dir;
        const std::string input = dir.File("in.bmp");
        WriteBytes(input, RunLengthBmp(c.side, c.side));
        std::vector<std::string> args = {input, dir.File("out.png")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome run = ConvertWithMemoryCap(args, 100 * kMegabyte);
        EXPECT_EQ(run.status, c.status) << run.err;
        // An empty message is found in any text, so the successful cases are judged by their
        // status and output alone.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(dir.File("out.png")), c.status == 0);
    }
}

struct MemoryCase {
    const char* name;
    std::string bytes;
    const char* output;
};

// A picture the user allows may still need more memory than there is; the user reads why, not the
// name of a C++ exception.
TEST(ConvertOutOfMemory, SaysSoInItsOwnWords) {
    // At one byte a pixel, 12000 x 12000 needs 144 MB and exceeds the cap while being read. 6000 x
    // 6000 needs 36 MB, which fits, so its memory must run out later, on the way to the JPEG.
    const MemoryCase cases[] = {
        {"reading 144 Mpx", RunLengthBmp(12000, 12000), "out.png"},
        {"writing 36 Mpx as JPEG", RunLengthBmp(6000, 6000), "out.jpg"},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        WriteBytes(dir.File("in.bmp"), c.bytes);
        // The option is needed even though its value equals the general limit: without it the two
        // bytes of run-length data would have the picture refused before memory runs short.
        const Outcome run = ConvertWithMemoryCap(
            {dir.File("in.bmp"), dir.File(c.output), "--max-pixels", "200000000"}, 100 * kMegabyte);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("not enough memory"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << run.err;
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"in.bmp"});
    }
}

TEST(ConvertInput, DirectoryIsNamedAsSuch) {
    const TempDir dir;
    const Outcome run = Convert({dir.Path().string(), dir.File("out.png")});
    EXPECT_EQ(run.status, 1);
    // The message says read, not open, and gives the system's reason, unlike the one for a file
    // that does not exist.
    EXPECT_NE(run.err.find("Cannot read " + dir.Path().string() + ": Is a directory"),
              std::string::npos)
        << run.err;
}

// Noise, so that no output format compresses it below the space left.
std::string NoiseBmp(int32_t side) {
    // At 300 pixels a side the picture holds 300 x 300 x 3 = 270,000 bytes, about four times the
    // 64 KB disk it is meant to overfill.
    Bitmap bitmap(side, side, 24);
    std::mt19937 random(7);
    for (int32_t y = 0; y < side; ++y) {
        for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
            bitmap.ScanLine(y)[i] = static_cast<uint8_t>(random());
        }
    }
    std::ostringstream stream;
    bitmap.SaveToStream(stream);
    return stream.str();
}

TEST(ConvertOutput, FullDiskNamesTheFileAndTheReason) {
    const SmallTmpfs disk("64k");
    // The small file system may not be available to the process; the test is then skipped with the
    // reason instead of failing.
    if (!disk.Error().empty()) {
        GTEST_SKIP() << disk.Error();
    }
    const TempDir dir;
    // The input lies in a separate folder, so it takes none of the small disk's space.
    const std::string input = dir.File("in.bmp");
    WriteBytes(input, NoiseBmp(300));
    // JPEG is written at quality 100, because a lower quality could shrink even noise enough to
    // fit.
    const std::vector<std::vector<std::string>> cases = {
        {"page.bmp"}, {"page.png"}, {"page.jpg", "--quality", "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        std::vector<std::string> args = {input, disk.File(c[0])};
        args.insert(args.end(), c.begin() + 1, c.end());
        const Outcome run = Convert(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Cannot write " + disk.File(c[0]) + ": No space left on device"),
                  std::string::npos)
            << run.err;
        // The partial output must be gone after the failure, which also gives the next format the
        // whole disk again.
        EXPECT_TRUE(Listing(disk.Path()).empty());
    }
}

}  // namespace
}  // namespace orbisk::imaging
