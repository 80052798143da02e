#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "imaging/Bitmap.h"
#include "support/HttpServer.h"
#include "support/ProgramRun.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

// Runs `orbisk --capture ... --output-dir DIR` as a user would, with no display, on pages from
// the test's loopback server, and holds each file the batch wrote against the capture of the
// same page by a run of its own.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

constexpr int kHangMs = 120000;

// The body has no margin and a second block of 500 pixels, so a page is 500 pixels taller than the
// height passed in: 3000 gives a capture of 3500. Distinct colours make a mix-up between pages
// show in the pixels.
std::string Html(const std::string& title, const std::string& colour, int height) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{margin:0}</style></head><body><div style=\"height:" +
           std::to_string(height) + "px;background:" + colour + "\">" + title +
           " 日本語</div><div style=\"height:500px;background:#202020\"></div></body></html>";
}

// The input goes to the program's standard input, where it is read as the address list when the
// arguments hold --input with a dash.
ProgramOutcome Capture(const std::vector<std::string>& args, const std::string& input = {}) {
    QStringList arguments{"--capture"};
    for (const auto& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    return RunWithoutDisplay(arguments, {}, kHangMs, QByteArray::fromStdString(input));
}

// Each line of standard output as a JSON object, by its address; a line that is not one fails.
std::map<std::string, QJsonObject> ReportLines(const std::string& out) {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; a bad line
    // therefore marks the test as failed and parsing goes on.
    std::map<std::string, QJsonObject> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(document.isObject()) << line;
        const std::string address = document.object()["address"].toString().toStdString();
        EXPECT_FALSE(lines.contains(address)) << "reported twice: " << line;
        lines[address] = document.object();
    }
    return lines;
}

// Now, as the report writes a time.
std::string Iso8601Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

std::string Text(const QJsonObject& line, const char* key) {
    // A null or missing value gives an empty string, since toString does not convert other types.
    return line[key].toString().toStdString();
}

// Every pixel of a BMP file, row after row.
std::vector<uint8_t> Pixels(const std::string& path, int* width, int* height) {
    imaging::Bitmap bitmap;
    std::ifstream in(path, std::ios::binary);
    bitmap.LoadFromStream(in);
    *width = bitmap.Width();
    *height = bitmap.Height();
    // Three bytes per pixel without padding between rows; the cast to size_t comes first so the
    // product is not computed in int.
    std::vector<uint8_t> pixels(size_t(bitmap.Width()) * bitmap.Height() * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadRowAsBgr(y, &pixels[size_t(y) * bitmap.Width() * 3]);
    }
    return pixels;
}

// Fills the disk that holds folder but for blocks of its blocks, with a file named filler.
void FillAllBut(const fs::path& folder, uint64_t blocks) {
    struct statvfs disk = {};
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    ASSERT_GT(disk.f_bavail, blocks);
    const int fd = ::open((folder / "filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, off_t((disk.f_bavail - blocks) * disk.f_frsize)), 0);
    ::close(fd);
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    ASSERT_EQ(disk.f_bavail, blocks);
}

// Gives each test a fresh folder and a fresh server with the same pages, since googletest builds a
// new fixture object for every test. Request counts and files therefore do not carry over from one
// test to the next.
class HeadlessBatch : public testing::Test {
protected:
    HeadlessBatch() {
        server_.ServeHtml("/alpha.html", QByteArray::fromStdString(Html("Alpha", "#c03030", 3000)));
        // Two pages share a title to force a clash of file names, and differ in colour and height
        // so that their captures can be told apart.
        server_.ServeHtml("/same1.html", QByteArray::fromStdString(Html("Same", "#30c030", 2000)));
        server_.ServeHtml("/same2.html", QByteArray::fromStdString(Html("Same", "#3030c0", 2600)));
        HttpServer::Response gone(QByteArray::fromStdString(Html("Gone", "#c0c030", 900)));
        gone.status = 404;
        server_.Serve("/gone.html", gone);
        HttpServer::Response hang(QByteArray::fromStdString(Html("Hang", "#000000", 900)));
        // Ten minutes, longer than the limits the tests set, so the page counts as one that does
        // not load.
        hang.delayMs = 600000;
        server_.Serve("/hang.html", hang);
    }

    std::string Url(const char* path) const { return server_.Url(path).toStdString(); }

    // The page captured alone, as `orbisk --capture ADDRESS --output FILE` writes it.
    std::string SingleCapture(const std::string& address, const std::string& name) {
        const std::string path = dir_.File(name);
        const ProgramOutcome single = Capture({address, "--output", path});
        EXPECT_EQ(single.status, 0) << single.err;
        return path;
    }

    std::string List(const std::vector<std::string>& lines) {
        const std::string path = dir_.File("list.txt");
        std::string text;
        for (const auto& line : lines) {
            text += line + "\n";
        }
        WriteBytes(path, text);
        return path;
    }

    TempDir dir_;
    HttpServer server_;
};

void ExpectSamePixels(const std::string& batchFile, const std::string& singleFile) {
    int batchWidth = 0, batchHeight = 0, singleWidth = 0, singleHeight = 0;
    const std::vector<uint8_t> batch = Pixels(batchFile, &batchWidth, &batchHeight);
    const std::vector<uint8_t> single = Pixels(singleFile, &singleWidth, &singleHeight);
    // Two empty bitmaps would compare equal, so the width is checked first.
    EXPECT_GT(batchWidth, 0) << batchFile;
    EXPECT_EQ(batchWidth, singleWidth) << batchFile;
    EXPECT_EQ(batchHeight, singleHeight) << batchFile;
    // Compared as a truth value so that a failure prints the two file names and not the pixels.
    EXPECT_TRUE(batch == single) << batchFile << " differs from " << singleFile;
}

TEST_F(HeadlessBatch, WritesEveryPageItCanAndReportsEachOnALineOfJson) {
    const std::string out = dir_.File("out");
    fs::create_directory(out);
    // A file of an earlier day that the batch's names must go around.
    WriteBytes(out + "/Alpha.bmp", "earlier");
    const std::string unreachable = ClosedPortUrl();
    const std::string list =
        List({"# the morning's pages", "", Url("/alpha.html"), "  " + Url("/same1.html"),
              Url("/same2.html"), Url("/gone.html"), unreachable});

    // The pages to be written have the default time, however loaded the machine.
    const ProgramOutcome batch =
        Capture({"--input", list, "--output-dir", out, "--format", "bmp", "--jobs", "3"});
    EXPECT_EQ(batch.status, 3) << batch.err;
    EXPECT_NE(batch.err.find("4 pages written, 0 skipped, 1 failed"), std::string::npos)
        << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    ASSERT_EQ(lines.size(), 5u) << batch.out;
    // A page that never loads fails in whatever time it is given; it has little, so that the
    // test does not wait long for it.
    const ProgramOutcome hung = Capture({Url("/hang.html"), "--output-dir", dir_.File("hung"),
                                         "--format", "bmp", "--timeout", "2"});
    EXPECT_NE(hung.err.find("0 pages written, 0 skipped, 1 failed"), std::string::npos) << hung.err;
    for (auto& [address, line] : ReportLines(hung.out)) {
        if (address == Url("/hang.html")) {
            lines[address] = line;
        }
    }

    const struct {
        std::string address;
        std::string file;  // in the output folder; empty for one of the two same titles
        std::string single;
        int height;
    } written[] = {
        {Url("/alpha.html"), "Alpha (2).bmp", "alpha.bmp", 3500},
        {Url("/same1.html"), "", "same1.bmp", 2500},
        {Url("/same2.html"), "", "same2.bmp", 3100},
        {Url("/gone.html"), "Gone.bmp", "gone.bmp", 1400},
    };
    std::vector<std::string> sameFiles;
    for (const auto& page : written) {
        SCOPED_TRACE(page.address);
        const QJsonObject& line = lines[page.address];
        EXPECT_EQ(Text(line, "status"), "written");
        EXPECT_TRUE(line["error"].isNull());
        EXPECT_EQ(line["width"].toInt(), 1024);
        EXPECT_EQ(line["height"].toInt(), page.height);
        const std::string file = Text(line, "file");
        EXPECT_EQ(fs::path(file).parent_path(), fs::path(out));
        if (!page.file.empty()) {
            EXPECT_EQ(fs::path(file).filename(), page.file);
        } else {
            sameFiles.push_back(fs::path(file).filename());
        }
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(line["bytes"].toInteger(), qint64(fs::file_size(file)));
        ExpectSamePixels(file, SingleCapture(page.address, page.single));
    }
    std::sort(sameFiles.begin(), sameFiles.end());
    EXPECT_EQ(sameFiles, (std::vector<std::string>{"Same (2).bmp", "Same.bmp"}));
    EXPECT_EQ(ReadBytes(out + "/Alpha.bmp"), "earlier");

    const QJsonObject& gone = lines[Url("/gone.html")];
    EXPECT_EQ(gone["http_status"].toInt(), 404);
    EXPECT_NE(gone["warnings"].toArray().at(0).toString().toStdString().find("404 Not Found"),
              std::string::npos);
    for (const auto& [address, message] : std::vector<std::pair<std::string, std::string>>{
             {unreachable, "cannot load " + unreachable},
             {Url("/hang.html"), "did not finish loading in 2 seconds"}}) {
        SCOPED_TRACE(address);
        const QJsonObject& line = lines[address];
        EXPECT_EQ(Text(line, "status"), "failed");
        EXPECT_TRUE(line["file"].isNull());
        EXPECT_NE(Text(line, "error").find(message), std::string::npos) << Text(line, "error");
    }
    // Only the files written, the record and the list of files being written (empty): nothing
    // half-written is left.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) {
        ++entries;
    }
    EXPECT_EQ(entries, 7);
}

TEST_F(HeadlessBatch, ResumesWithoutLoadingWhatIsAlreadyWritten) {
    const std::string out = dir_.File("out");
    // The prefix ../day- loses its dots and its slash becomes an underscore, so the files stay in
    // the folder as _day- with the date and time.
    const std::vector<std::string> first = {
        Url("/alpha.html"), Url("/same1.html"), "--output-dir", out, "--name", "fixed:../day-"};
    const ProgramOutcome run = Capture(first);
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> files;
    for (const auto& [address, line] : ReportLines(run.out)) {
        files[address] = Text(line, "file");
        EXPECT_EQ(fs::path(files[address]).parent_path(), fs::path(out));
        EXPECT_TRUE(fs::path(files[address]).filename().string().starts_with("_day-"))
            << files[address];
        EXPECT_EQ(fs::path(files[address]).extension(), ".png");
    }
    ASSERT_EQ(files.size(), 2u) << run.out;
    // Both pages can be captured within the same second and then have the same date and time, yet
    // each needs its own file.
    EXPECT_NE(files[Url("/alpha.html")], files[Url("/same1.html")]);

    // As if the batch had been interrupted before the second page's file was written.
    fs::remove(files[Url("/same1.html")]);
    const int alphaLoads = server_.RequestCount("/alpha.html");
    // Addresses come from the arguments and from standard input in one batch. The names hold the
    // time, so a page cannot be recognised by recomputing its name; it has to be found by its
    // address. The page same1.html was written once, but its file is gone, so it must be captured
    // again.
    const ProgramOutcome resumed =
        Capture({Url("/alpha.html"), "--input", "-", "--output-dir", out, "--skip-existing",
                 "--name", "fixed:../day-"},
                Url("/same1.html") + "\n# added since\n" + Url("/same2.html") + "\n");
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("2 pages written, 1 skipped, 0 failed"), std::string::npos)
        << resumed.err;
    std::map<std::string, QJsonObject> lines = ReportLines(resumed.out);
    ASSERT_EQ(lines.size(), 3u) << resumed.out;
    EXPECT_EQ(Text(lines[Url("/alpha.html")], "status"), "skipped");
    EXPECT_EQ(Text(lines[Url("/alpha.html")], "file"), files[Url("/alpha.html")]);
    // The count of requests proves the page was not loaded again; a report of skipped alone would
    // not.
    EXPECT_EQ(server_.RequestCount("/alpha.html"), alphaLoads);
    for (const char* path : {"/same1.html", "/same2.html"}) {
        EXPECT_EQ(Text(lines[Url(path)], "status"), "written") << path;
        EXPECT_TRUE(fs::exists(Text(lines[Url(path)], "file"))) << path;
    }
}

// A disk with room for the page's file but not for its line in the record: the page fails, its
// file does not stay behind unrecorded, and a batch run again once there is room writes the page
// under its own name instead of beside a copy nobody knows of.
TEST_F(HeadlessBatch, APageWhoseRecordLineCannotBeWrittenFailsAndLeavesNoFile) {
    const std::string address = Url("/alpha.html");
    const ProgramOutcome measured = Capture({address, "--output-dir", dir_.File("measured")});
    ASSERT_EQ(measured.status, 0) << measured.err;
    const int64_t bytes = ReportLines(measured.out)[address]["bytes"].toInteger();
    ASSERT_GT(bytes, 0) << measured.out;

    const SmallTmpfs disk(std::to_string(bytes / 1024 + 256) + "k");
    if (!disk.Error().empty()) {
        GTEST_SKIP() << disk.Error();
    }
    const std::string out = disk.File("out");
    fs::create_directory(out);
    struct statvfs blocks = {};
    ASSERT_EQ(::statvfs(out.c_str(), &blocks), 0);
    // The file takes every block left; the record, empty until then, needs one more.
    FillAllBut(disk.Path(), (uint64_t(bytes) + blocks.f_frsize - 1) / blocks.f_frsize);

    const ProgramOutcome full = Capture({address, "--output-dir", out});
    EXPECT_EQ(full.status, 3) << full.err;
    std::map<std::string, QJsonObject> lines = ReportLines(full.out);
    EXPECT_EQ(Text(lines[address], "status"), "failed") << full.out;
    EXPECT_TRUE(lines[address]["file"].isNull()) << full.out;
    EXPECT_NE(Text(lines[address], "error").find("No space left on device"), std::string::npos)
        << full.out;
    EXPECT_FALSE(fs::exists(out + "/Alpha.png"));
    EXPECT_EQ(ReadBytes(out + "/.orbisk-batch"), "");

    fs::remove(disk.File("filler"));
    const ProgramOutcome resumed = Capture({address, "--output-dir", out, "--skip-existing"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    lines = ReportLines(resumed.out);
    EXPECT_EQ(Text(lines[address], "status"), "written") << resumed.out;
    EXPECT_EQ(Text(lines[address], "file"), out + "/Alpha.png");
    EXPECT_FALSE(fs::exists(out + "/Alpha (2).png"));
    EXPECT_EQ(ReadBytes(out + "/.orbisk-batch"), "Alpha.png\t" + address + "\n");
}

// Links someone else planted in the folder lead nowhere: a name that is a link, to a file or to
// nothing, is taken like a file, and a record that is a link stops the batch before any page.
TEST_F(HeadlessBatch, LinksPlantedInTheFolderAreNeverWrittenThrough) {
    server_.ServeHtml("/victim.html", QByteArray::fromStdString(Html("Victim", "#c030c0", 300)));
    server_.ServeHtml("/dangling.html",
                      QByteArray::fromStdString(Html("Dangling", "#30c0c0", 300)));
    const std::string out = dir_.File("out");
    const std::string elsewhere = dir_.File("elsewhere");
    fs::create_directory(out);
    fs::create_directory(elsewhere);
    WriteBytes(elsewhere + "/victim.png", "someone else's");
    // One link leads to a real file and the other to nothing. A check that follows links would
    // call the second name free, and opening it for writing would create none.png in the other
    // folder.
    fs::create_symlink(elsewhere + "/victim.png", out + "/Victim.png");
    fs::create_symlink(elsewhere + "/none.png", out + "/Dangling.png");

    const ProgramOutcome batch =
        Capture({Url("/victim.html"), Url("/dangling.html"), "--output-dir", out});
    EXPECT_EQ(batch.status, 0) << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    for (const auto& [path, name] : std::vector<std::pair<const char*, std::string>>{
             {"/victim.html", "Victim (2).png"}, {"/dangling.html", "Dangling (2).png"}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Text(lines[Url(path)], "file"), out + "/" + name) << batch.out;
        // symlink_status looks at the entry itself; is_regular_file on the path alone would also
        // accept a link to a file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out + "/" + name)));
    }
    EXPECT_EQ(ReadBytes(elsewhere + "/victim.png"), "someone else's");
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere + "/none.png")));
    EXPECT_TRUE(fs::is_symlink(out + "/Victim.png"));
    EXPECT_TRUE(fs::is_symlink(out + "/Dangling.png"));

    const std::string other = dir_.File("other");
    fs::create_directory(other);
    WriteBytes(elsewhere + "/notes.txt", "someone else's");
    fs::create_symlink(elsewhere + "/notes.txt", other + "/.orbisk-batch");
    const int loads = server_.RequestCount("/victim.html");
    const ProgramOutcome refused = Capture({Url("/victim.html"), "--output-dir", other});
    // Status 2, an empty report and an unchanged request count together show that the batch
    // stopped before its first page.
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find(other + "/.orbisk-batch is a symbolic link"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_EQ(server_.RequestCount("/victim.html"), loads);
    EXPECT_EQ(ReadBytes(elsewhere + "/notes.txt"), "someone else's");
}

// The hidden files a folder holds, by name.
std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.starts_with('.') && name != ".orbisk-batch" && name != ".orbisk-writing") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Files of the user's that look like half-written ones by their names alone.
const std::vector<std::string> kLookAlikes = {".holiday.png.backup", ".holiday.png.abc123",
                                              ".x.jpg.ABCDEF", ".report.bmp.zzzzzz",
                                              ".thumbs.png.123456"};

// A batch ended outright while it wrote (kill -9) left a hidden half-written file; the next batch
// in the folder removes it, and no file of the user's whatever its name, in that folder or in one
// no batch has written before.
TEST_F(HeadlessBatch, RemovesOnlyWhatAKilledBatchWasWriting) {
    server_.ServeHtml("/tall.html", QByteArray::fromStdString(Html("Tall", "#3060c0", 40000)));
    const std::string fresh = dir_.File("fresh");
    const std::string out = dir_.File("out");
    for (const std::string& folder : {fresh, out}) {
        fs::create_directory(folder);
        for (const std::string& name : kLookAlikes) {
            WriteBytes(folder + "/" + name, name);
        }
    }
    const ProgramOutcome first = Capture({Url("/alpha.html"), "--output-dir", fresh});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(HiddenFiles(fresh), [] {
        auto names = kLookAlikes;
        std::sort(names.begin(), names.end());
        return names;
    }());

    // Killed once its half-written file is there.
    std::vector<std::string> halfWritten;
    const ProgramOutcome killed = RunWithoutDisplay(
        {"--capture", QString::fromStdString(Url("/tall.html")), "--output-dir",
         QString::fromStdString(out)},
        {}, kHangMs, [&](QProcess& program) {
            program.closeWriteChannel();
            [[maybe_unused]] const bool ended = QTest::qWaitFor(
                [&] {
                    halfWritten = HiddenFiles(out);
                    std::erase_if(halfWritten, [](const std::string& name) {
                        return std::find(kLookAlikes.begin(), kLookAlikes.end(), name) !=
                               kLookAlikes.end();
                    });
                    return !halfWritten.empty() || program.state() == QProcess::NotRunning;
                },
                90000);
            ::kill(pid_t(program.processId()), SIGKILL);
        });
    ASSERT_EQ(halfWritten.size(), 1u) << killed.err;
    ASSERT_TRUE(fs::exists(out + "/" + halfWritten[0]));

    const ProgramOutcome resumed = Capture({Url("/alpha.html"), "--output-dir", out});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_FALSE(fs::exists(out + "/" + halfWritten[0]));
    for (const std::string& name : kLookAlikes) {
        EXPECT_EQ(ReadBytes(out + "/" + name), name) << name;
        EXPECT_EQ(ReadBytes(fresh + "/" + name), name) << name;
    }
    EXPECT_TRUE(fs::exists(out + "/Alpha.png"));
}

// One batch writes into a folder at a time, gallery or not: a second is refused before it loads
// anything, and the first goes on.
TEST_F(HeadlessBatch, ASecondBatchIntoAFolderBeingWrittenIsRefused) {
    HttpServer::Response slow(QByteArray::fromStdString(Html("Slow", "#60c060", 900)));
    // Long enough for the second batch to start, however busy the machine.
    slow.delayMs = 10000;
    server_.Serve("/slow.html", slow);
    const std::string out = dir_.File("out");
    ProgramOutcome second{};
    const ProgramOutcome first =
        RunWithoutDisplay({"--capture", QString::fromStdString(Url("/slow.html")), "--output-dir",
                           QString::fromStdString(out)},
                          {}, kHangMs, [&](QProcess& program) {
                              program.closeWriteChannel();
                              ASSERT_TRUE(QTest::qWaitFor(
                                  [&] { return server_.RequestCount("/slow.html") > 0; }, 60000));
                              second = Capture({Url("/alpha.html"), "--output-dir", out});
                          });
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_NE(second.err.find("another batch is writing into " + out), std::string::npos)
        << second.err;
    EXPECT_TRUE(second.out.empty()) << second.out;
    EXPECT_EQ(server_.RequestCount("/alpha.html"), 0);
    EXPECT_EQ(ReadBytes(out + "/.orbisk-batch"), "Slow.png\t" + Url("/slow.html") + "\n");
}

// A termination signal that comes as a page's file takes its name ends the batch once the file's
// line is in the record too: every picture in the folder is recorded, and every line names one.
TEST_F(HeadlessBatch, ASignalNeverLeavesAFileWithoutItsRecordLine) {
    std::vector<std::string> addresses;
    for (int i = 0; i < 8; ++i) {
        const std::string path = "/page" + std::to_string(i) + ".html";
        server_.ServeHtml(path.c_str(), QByteArray::fromStdString(Html("Page " + std::to_string(i),
                                                                       "#4080c0", 1500 + 100 * i)));
        addresses.push_back(Url(path.c_str()));
    }
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string out = dir_.File("out" + std::to_string(signal));
        fs::create_directory(out);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_MOVED_TO), 0);
        QStringList arguments{"--capture", "--output-dir", QString::fromStdString(out), "--jobs",
                              "2"};
        for (const std::string& address : addresses) {
            arguments << QString::fromStdString(address);
        }
        std::atomic<pid_t> batchProcess{0};
        // The signal goes the moment a picture takes its name, from a thread that waits for
        // nothing else.
        std::thread signaller([&] {
            alignas(inotify_event) char events[4096];
            for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
                for (char* at = events; at < events + got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(at);
                    const std::string name = event->len > 0 ? event->name : "";
                    if (name == "done") {
                        return;
                    }
                    if (!name.empty() && name[0] != '.') {
                        ::kill(batchProcess.load(), signal);
                        return;
                    }
                    at += sizeof(inotify_event) + event->len;
                }
            }
        });
        const ProgramOutcome batch =
            RunWithoutDisplay(arguments, {}, kHangMs, [&](QProcess& program) {
                batchProcess = pid_t(program.processId());
                program.closeWriteChannel();
            });
        // Ends the thread when no picture came.
        ::close(::open((out + "/.done").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        ::rename((out + "/.done").c_str(), (out + "/done").c_str());
        signaller.join();
        fs::remove(out + "/done");
        ::close(watch);
        EXPECT_EQ(batch.status, 128 + signal) << batch.err;
        std::set<std::string> pictures;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (!entry.path().filename().string().starts_with('.')) {
                pictures.insert(entry.path().filename());
            }
        }
        std::set<std::string> recorded;
        std::istringstream record(ReadBytes(out + "/.orbisk-batch"));
        for (std::string line; std::getline(record, line);) {
            recorded.insert(line.substr(0, line.find('\t')));
        }
        EXPECT_FALSE(pictures.empty());
        EXPECT_EQ(pictures, recorded);
        EXPECT_EQ(HiddenFiles(out), std::vector<std::string>{});
    }
}

// After a page fails for want of space the batch begins no other: it ends with the reason, and
// its gallery says every page that began has ended.
TEST_F(HeadlessBatch, AFullDiskStopsTheBatchWithTheReason) {
    const SmallTmpfs disk("12m");
    if (!disk.Error().empty()) {
        GTEST_SKIP() << disk.Error();
    }
    std::vector<std::string> args = {
        "--output-dir", disk.File("out"), "--format", "bmp", "--jobs", "1", "--gallery"};
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "/big" + std::to_string(i) + ".html";
        // A BMP of 1024 x 1500 pixels takes 4.6 MB: two fit.
        server_.ServeHtml(path.c_str(), QByteArray::fromStdString(
                                            Html("Big " + std::to_string(i), "#c06030", 1000)));
        paths.push_back(path);
        args.push_back(Url(path.c_str()));
    }
    const ProgramOutcome batch = Capture(args);
    EXPECT_EQ(batch.status, 3) << batch.err;
    EXPECT_NE(batch.err.find("stopped: no space left on device in " + disk.File("out")),
              std::string::npos)
        << batch.err;
    const std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    int written = 0;
    int failed = 0;
    for (const auto& [address, line] : lines) {
        if (Text(line, "status") == "written") {
            ++written;
        } else {
            ++failed;
            EXPECT_NE(Text(line, "error").find("No space left on device"), std::string::npos)
                << Text(line, "error");
        }
    }
    EXPECT_EQ(written, 2) << batch.out;
    EXPECT_EQ(failed, 1) << batch.out;
    int loaded = 0;
    for (const std::string& path : paths) {
        loaded += server_.RequestCount(path.c_str());
    }
    EXPECT_EQ(loaded, 3);
    const std::string gallery = ReadBytes(disk.File("out/index.html"));
    EXPECT_NE(gallery.find("2 pages written, 0 skipped, 1 failed"), std::string::npos) << gallery;
    EXPECT_EQ(gallery.find("in progress"), std::string::npos) << gallery;
    EXPECT_EQ(HiddenFiles(disk.File("out")), std::vector<std::string>{".thumbs"});
}

// An address typed without its scheme still logs in with the password it carries, as the engine
// reads it; the password shows in no report, record, file name or message.
TEST_F(HeadlessBatch, APasswordInAnAddressWithoutASchemeShowsNowhere) {
    const std::string secret = "Addr5ecret";
    // No title: the file is named after the address.
    HttpServer::Response login(
        "<!doctype html><body style=\"margin:0\"><div style=\"height:900px;background:#30c030\">"
        "</div></body>");
    login.basicCredentials = QByteArray::fromStdString("alice:" + secret);
    server_.Serve("/auth?t=", login);
    const std::string hostPort = Url("").substr(std::string("http://").size());
    const std::string unreachable = ClosedPortUrl().substr(std::string("http://").size());
    const std::string loggedIn = "alice:" + secret + "@" + hostPort + "/auth?t=";
    const std::string refused = "alice:" + secret + "@" + unreachable;
    const std::string out = dir_.File("out");

    const ProgramOutcome batch =
        Capture({"--input", "-", "--output-dir", out}, loggedIn + "\n" + refused);
    EXPECT_EQ(batch.status, 3) << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    ASSERT_EQ(lines.size(), 2u) << batch.out;
    const QJsonObject& written = lines["http://alice@" + hostPort + "/auth?t="];
    EXPECT_EQ(Text(written, "status"), "written") << batch.out;
    EXPECT_EQ(written["http_status"].toInt(), 200) << batch.out;
    EXPECT_NE(Text(lines["http://alice@" + unreachable], "error").find("cannot load http://alice@"),
              std::string::npos)
        << batch.out;
    std::string shown = batch.out + batch.err;
    for (const auto& entry : fs::directory_iterator(out)) {
        shown += entry.path().filename().string() + "\n";
    }
    shown += ReadBytes(out + "/.orbisk-batch");
    EXPECT_NE(shown.find("alice@"), std::string::npos) << shown;

    const ProgramOutcome single = Capture({loggedIn, "--output", dir_.File("single.png")});
    EXPECT_EQ(single.status, 0) << single.err;
    const ProgramOutcome failed = Capture({refused, "--output", dir_.File("failed.png")});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find("cannot load http://alice@" + unreachable), std::string::npos)
        << failed.err;
    shown += single.out + single.err + failed.out + failed.err;
    EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
}

// Each line that is not a web address or a file is reported as failed with the reason, and the
// batch goes on; a list that starts with a byte order mark starts with its first line.
TEST_F(HeadlessBatch, LinesThatAreNotAddressesFailAndTheOthersGoOn) {
    const std::string garbage = "\x01\xff\xfe garbage \x7f";
    const struct {
        std::string line;
        std::string error;
    } refused[] = {
        {"not a url", "\"not a url\" is not a web address or a file"},
        {"%zz", "\"%zz\" is not a web address or a file"},
        {"http://", "\"http://\" is not a web address or a file: it names no host"},
        {"chrome://gpu",
         "\"chrome://gpu\" is not a web address or a file; only http, https and file addresses "
         "are captured"},
        {"about:blank", "\"about:blank\" is not a web address or a file; only http, https"},
        {"javascript:alert(1)", "javascript:alert(1) is a script, not a page to capture"},
    };
    std::vector<std::string> list = {"\xEF\xBB\xBF# pages of the day", garbage};
    for (const auto& c : refused) {
        list.push_back(c.line);
    }
    list.push_back(Url("/alpha.html"));
    const std::string out = dir_.File("out");

    const ProgramOutcome batch = Capture({"--input", List(list), "--output-dir", out});
    EXPECT_EQ(batch.status, 3) << batch.err;
    EXPECT_NE(batch.err.find("1 page written, 0 skipped, 7 failed"), std::string::npos)
        << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    ASSERT_EQ(lines.size(), 8u) << batch.out;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(lines.contains(c.line)) << batch.out;
        EXPECT_EQ(Text(lines[c.line], "status"), "failed");
        EXPECT_NE(Text(lines[c.line], "error").find(c.error), std::string::npos)
            << Text(lines[c.line], "error");
        lines.erase(c.line);
    }
    EXPECT_EQ(Text(lines[Url("/alpha.html")], "status"), "written");
    EXPECT_EQ(fs::path(Text(lines[Url("/alpha.html")], "file")).filename(), "Alpha.png");
    lines.erase(Url("/alpha.html"));
    // The line of garbage, its bytes as JSON can carry them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines.begin()->second, "status"), "failed");
    EXPECT_NE(Text(lines.begin()->second, "error").find(" garbage "), std::string::npos);
    EXPECT_NE(Text(lines.begin()->second, "error").find("is not a web address or a file"),
              std::string::npos);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) {
        files.push_back(entry.path().filename());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".orbisk-batch", ".orbisk-writing", "Alpha.png"}));
}

// The list is read off the batch's event loop: while the writer of standard input pauses, the
// pages already started still meet their time limit and are reported.
TEST_F(HeadlessBatch, AListThatPausesHoldsUpNoPage) {
    const std::string out = dir_.File("out");
    const QByteArray hangReported = QByteArray::fromStdString("\"" + Url("/hang.html") + "\"");
    bool reportedWhileTheListWasOpen = false;
    const ProgramOutcome batch = RunWithoutDisplay(
        {"--capture", "--input", "-", "--output-dir", QString::fromStdString(out), "--jobs", "2",
         "--timeout", "30"},
        {}, kHangMs, [&](QProcess& program) {
            program.write(QByteArray::fromStdString(Url("/hang.html") + "\n"));
            const auto reported = [&] {
                const QByteArray out = program.peek(1 << 20);
                return out.contains(hangReported) && out.contains("\"status\":\"failed\"");
            };
            reportedWhileTheListWasOpen =
                QTest::qWaitFor(
                    [&] { return reported() || program.state() == QProcess::NotRunning; }, 90000) &&
                reported();
            program.write(QByteArray::fromStdString(Url("/alpha.html") + "\n"));
            program.closeWriteChannel();
        });
    EXPECT_TRUE(reportedWhileTheListWasOpen) << batch.out;
    EXPECT_EQ(batch.status, 3) << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    ASSERT_EQ(lines.size(), 2u) << batch.out;
    EXPECT_NE(Text(lines[Url("/hang.html")], "error").find("did not finish loading in 30 seconds"),
              std::string::npos)
        << batch.out;
    EXPECT_EQ(Text(lines[Url("/alpha.html")], "status"), "written") << batch.out;
}

// Each line tells where its address stood in the list, when the page began, where it ended up
// after redirects, its title and its HTTP status, a success too; a single capture with --json
// tells the same. With --fail-on-http-error an error status fails the page.
TEST_F(HeadlessBatch, TheReportTellsWhereEachPageEndedUp) {
    HttpServer::Response moved(QByteArray{});
    moved.status = 302;
    moved.headers = {{"Location", "/alpha.html"}};
    server_.Serve("/moved.html", moved);
    const std::string before = Iso8601Now();
    const ProgramOutcome batch = Capture({Url("/moved.html"), Url("/gone.html"), "--output-dir",
                                          dir_.File("out"), "--fail-on-http-error", "--jobs", "1"});
    EXPECT_EQ(batch.status, 3) << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    const QJsonObject& moved302 = lines[Url("/moved.html")];
    EXPECT_EQ(moved302["index"].toInt(), 0);
    EXPECT_EQ(Text(moved302, "status"), "written") << batch.out;
    EXPECT_EQ(Text(moved302, "final_address"), Url("/alpha.html"));
    EXPECT_EQ(Text(moved302, "title"), "Alpha");
    EXPECT_EQ(moved302["http_status"].toInt(), 200);
    const std::string started = Text(moved302, "started");
    EXPECT_EQ(started.size(), 24u) << started;
    EXPECT_TRUE(started.ends_with('Z')) << started;
    EXPECT_GE(started, before);
    const QJsonObject& gone = lines[Url("/gone.html")];
    EXPECT_EQ(gone["index"].toInt(), 1);
    EXPECT_EQ(Text(gone, "status"), "failed");
    EXPECT_EQ(gone["http_status"].toInt(), 404);
    EXPECT_NE(Text(gone, "error").find("answered with HTTP status 404 Not Found"),
              std::string::npos)
        << batch.out;
    EXPECT_EQ(Text(gone, "title"), "Gone");

    const ProgramOutcome single =
        Capture({Url("/moved.html"), "--output", dir_.File("single.png"), "--json"});
    EXPECT_EQ(single.status, 0) << single.err;
    lines = ReportLines(single.out);
    ASSERT_EQ(lines.size(), 1u) << single.out;
    const QJsonObject& line = lines[Url("/moved.html")];
    EXPECT_EQ(Text(line, "status"), "written");
    EXPECT_EQ(Text(line, "file"), dir_.File("single.png"));
    EXPECT_EQ(line["bytes"].toInteger(), qint64(fs::file_size(dir_.File("single.png"))));
    EXPECT_EQ(Text(line, "final_address"), Url("/alpha.html"));
    EXPECT_EQ(line["http_status"].toInt(), 200);

    const ProgramOutcome refused = Capture(
        {Url("/gone.html"), "--output", dir_.File("gone.png"), "--json", "--fail-on-http-error"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(Text(ReportLines(refused.out)[Url("/gone.html")], "status"), "failed");
    EXPECT_FALSE(fs::exists(dir_.File("gone.png")));
}

// A report that cannot be written is no success: the batch begins no other page and says why.
TEST_F(HeadlessBatch, AReportThatCannotBeWrittenFailsTheBatch) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile("/dev/full");
    program.start(ORBISK_EXECUTABLE, {"--capture", QString::fromStdString(Url("/alpha.html")),
                                      QString::fromStdString(Url("/same1.html")),
                                      QString::fromStdString(Url("/same2.html")), "--output-dir",
                                      QString::fromStdString(dir_.File("out")), "--jobs", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kHangMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 3);
    const std::string err = program.readAllStandardError().toStdString();
    EXPECT_NE(err.find("stopped: cannot write the report to standard output (No space left on "
                       "device)"),
              std::string::npos)
        << err;
    EXPECT_EQ(server_.RequestCount("/same2.html"), 0);
}

TEST_F(HeadlessBatch, UsageMistakesExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{Url("/alpha.html"), "--output-dir", dir_.File("out"), "--output", dir_.File("a.png")},
         "not both"},
        {{Url("/alpha.html"), "--output-dir", dir_.File("out"), "--jobs", "0"}, "--jobs needs"},
        {{"--output-dir", dir_.File("out")}, "give the addresses"},
        {{"--input", dir_.File("no-list.txt"), "--output-dir", dir_.File("out")},
         "cannot read the address list " + dir_.File("no-list.txt") +
             " (No such file or directory)"},
        {{"--input", dir_.Path().string(), "--output-dir", dir_.File("out")},
         "cannot read the address list " + dir_.Path().string() + " (Is a directory)"},
        // Inputs that never end are refused at their limits.
        {{"--input", "/dev/zero", "--output-dir", dir_.File("out")},
         "--input /dev/zero: line 1 is longer than 64 KiB"},
        {{Url("/alpha.html"), "--output-dir", dir_.File("out"), "--cookies", "/dev/zero"},
         "--cookies /dev/zero is larger than 64 MiB"},
        {{Url("/alpha.html"), "--output-dir", dir_.File("out"), "--javascript", "@/dev/zero"},
         "--javascript /dev/zero is larger than 16 MiB"},
        {{Url("/alpha.html"), "--output-dir", dir_.File("out"), "--user", "u", "--password-file",
          "/dev/zero"},
         "--password-file /dev/zero is larger than 4 KiB"},
        {{Url("/alpha.html"), "--output-dir", "/proc/orbisk-out"}, "cannot make the folder"},
    };
    for (const auto& c : cases) {
        const ProgramOutcome outcome = Capture(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    }
    EXPECT_EQ(server_.RequestCount("/alpha.html"), 0);
}

// A list that is a named pipe nobody writes to yet is waited for, saying so once, and read when
// its writer comes.
TEST_F(HeadlessBatch, AListOnANamedPipeWithoutAWriterIsToldOfAndWaitedFor) {
    const std::string pipe = dir_.File("list");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    bool toldBeforeTheWriter = false;
    const ProgramOutcome batch = RunWithoutDisplay(
        {"--capture", "--input", QString::fromStdString(pipe), "--output-dir",
         QString::fromStdString(dir_.File("out"))},
        {}, kHangMs, [&](QProcess& program) {
            program.setReadChannel(QProcess::StandardError);
            toldBeforeTheWriter =
                QTest::qWaitFor(
                    [&] {
                        return program.peek(1 << 16).contains("waiting for a writer") ||
                               program.state() == QProcess::NotRunning;
                    },
                    60000) &&
                program.state() != QProcess::NotRunning;
            // Opens once the batch's own open waits for it.
            std::ofstream writer(pipe);
            writer << Url("/alpha.html") << "\n";
            writer.close();
            program.closeWriteChannel();
        });
    EXPECT_TRUE(toldBeforeTheWriter) << batch.err;
    EXPECT_EQ(batch.status, 0) << batch.err;
    const std::string told =
        "--input " + pipe + " is a named pipe that nobody writes to yet; waiting for a writer\n";
    EXPECT_NE(batch.err.find(told), std::string::npos) << batch.err;
    EXPECT_EQ(batch.err.find("waiting"), batch.err.rfind("waiting")) << "told twice: " << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    EXPECT_EQ(Text(lines[Url("/alpha.html")], "status"), "written") << batch.out;
}

// An address whose path holds %00 is one the engine drops without a word: it is refused at once
// with the reason, never left to its timeout, and the other pages go on.
TEST_F(HeadlessBatch, AnAddressWithANulInItsPathIsRefusedAtOnce) {
    const std::string nul = Url("/a%00b.html");
    // A NUL in the query is one the engine loads.
    server_.ServeHtml("/query.html?q=%00",
                      QByteArray::fromStdString(Html("Query", "#3030c0", 900)));
    const std::string query = Url("/query.html?q=%00");
    const std::string reason = nul +
                               " has %00 (a NUL character) in its path, and the browser engine "
                               "loads no such address";
    // A timeout far beyond the run's own bound, which a page waited out would pass.
    const ProgramOutcome batch =
        Capture({nul, query, "--output-dir", dir_.File("out"), "--timeout", "600"});
    EXPECT_EQ(batch.status, 3) << batch.err;
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    EXPECT_EQ(Text(lines[nul], "status"), "failed") << batch.out;
    EXPECT_EQ(Text(lines[nul], "error"), reason) << batch.out;
    EXPECT_EQ(Text(lines[query], "status"), "written") << batch.out;
    EXPECT_EQ(server_.RequestCount("/query.html?q=%00"), 1);

    const ProgramOutcome single =
        Capture({nul, "--output", dir_.File("nul.png"), "--timeout", "600"});
    EXPECT_EQ(single.status, 1) << single.err;
    EXPECT_NE(single.err.find(reason), std::string::npos) << single.err;
    EXPECT_FALSE(fs::exists(dir_.File("nul.png")));
}

}  // namespace
}  // namespace orbisk::test
