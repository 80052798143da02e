#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "imaging/Bitmap.h"

// Runs `orbisk --capture` as a user would, with no display: the test takes it away from the
// program, whatever display the test itself was started on.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class HeadlessCapture : public testing::Test {
protected:
    Outcome Run(const std::vector<std::string>& args) {
        std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(ORBISK_EXECUTABLE) + " --capture";
        for (const auto& arg : args) {
            command += " " + Quoted(arg);
        }
        command += " >" + Quoted(dir_.File("stdout")) + " 2>" + Quoted(dir_.File("stderr"));
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir_.File("stdout")),
                ReadBytes(dir_.File("stderr"))};
    }

    std::string Page(const std::string& name, const std::string& body) {
        const std::string path = dir_.File(name);
        WriteBytes(path,
                   "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
                   "<style>body{margin:0}</style></head><body>" +
                       body + "</body></html>");
        return "file://" + path;
    }

    TempDir dir_;
};

uint32_t BandColour(int band) {
    return uint32_t((band * 37 + 11) % 256) << 16 | uint32_t((band * 91 + 50) % 256) << 8 |
           uint32_t((band * 173 + 100) % 256);
}

std::string Hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}

TEST_F(HeadlessCapture, CapturesTheWholePageWithoutADisplay) {
    std::string body;
    for (int band = 0; band < 12; ++band) {
        body += "<div style=\"height:1000px;background:" + Hex(BandColour(band)) + "\">バンド " +
                std::to_string(band) + "</div>";
    }
    const std::string url = Page("bands.html", body);
    const Outcome bmp = Run({url, "--output", dir_.File("page.bmp"), "--width", "1200"});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    EXPECT_NE(bmp.out.find("1200 x 12000"), std::string::npos) << bmp.out;

    imaging::Bitmap bitmap;
    std::ifstream in(dir_.File("page.bmp"), std::ios::binary);
    bitmap.LoadFromStream(in);
    ASSERT_EQ(bitmap.Width(), 1200);
    ASSERT_EQ(bitmap.Height(), 12000);
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    for (int band = 0; band < 12; ++band) {
        for (const int y : {band * 1000 + 100, band * 1000 + 999}) {
            bitmap.ReadRowAsBgr(y, row.data());
            const uint8_t* pixel = &row[1100 * 3];
            const uint32_t rgb = uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
            EXPECT_EQ(Hex(rgb), Hex(BandColour(band))) << "row " << y;
        }
    }

    const Outcome png = Run({url, "--output", dir_.File("page.png")});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(std::system(("pngcheck -q " + Quoted(dir_.File("page.png"))).c_str()), 0);
    const Outcome jpg = Run({url, "--output", dir_.File("page.jpg")});
    ASSERT_EQ(jpg.status, 0) << jpg.err;
    EXPECT_EQ(ReadBytes(dir_.File("page.jpg")).substr(0, 3), "\xFF\xD8\xFF");
}

TEST_F(HeadlessCapture, FailuresExitNonZeroWithAMessageAndNoFile) {
    const std::string page = Page("small.html", "<p>small</p>");
    const std::string huge = Page("huge.html", "<div style=\"height:160000px\"></div>");
    const struct {
        const char* label;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unreachable",
         {"http://127.0.0.1:1/", "--output", dir_.File("a.png")},
         1,
         "cannot load http://127.0.0.1:1/"},
        {"missing folder",
         {page, "--output", dir_.File("missing/a.png")},
         1,
         "No such file or directory"},
        {"over the limit", {huge, "--output", dir_.File("a.png")}, 1, "150,000"},
        {"usage", {page, "--output", dir_.File("a.gif")}, 2, "Usage: orbisk --capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    const std::vector<std::string> left = {"huge.html", "small.html", "stderr", "stdout"};
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, left);
}

}  // namespace
}  // namespace orbisk::test
