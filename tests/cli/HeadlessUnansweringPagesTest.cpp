#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/HttpServer.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

// Pages that stop answering, whose process ends, or that go on to another address once loaded,
// captured by `orbisk --capture` with no display: each is one page's outcome, never the batch's.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

constexpr int kHangMs = 240000;

std::string Html(const std::string& title, const std::string& colour, int height,
                 const std::string& extra = {}) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{margin:0}</style></head><body><div style=\"height:" +
           std::to_string(height) + "px;background:" + colour + "\"></div>" + extra +
           "</body></html>";
}

ProgramOutcome Capture(const std::vector<std::string>& args,
                       const QProcessEnvironment& environment = {}) {
    QStringList arguments{"--capture"};
    for (const auto& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    return RunWithoutDisplay(arguments, environment, kHangMs);
}

// The engine's pages get so little memory for their scripts that a page filling it runs out in
// a moment, as one filling the usual gigabytes would.
QProcessEnvironment LittleScriptMemory() {
    QProcessEnvironment environment;
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--js-flags=--max-old-space-size=32");
    return environment;
}

std::map<std::string, QJsonObject> ReportLines(const std::string& out) {
    std::map<std::string, QJsonObject> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        EXPECT_TRUE(document.isObject()) << line;
        lines[document.object()["address"].toString().toStdString()] = document.object();
    }
    return lines;
}

std::string Text(const QJsonObject& line, const char* key) {
    return line[key].toString().toStdString();
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Every line of standard error is the command's own, in English.
void ExpectOwnEnglishLines(const std::string& err) {
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(line.starts_with("orbisk --capture: ")) << line;
        EXPECT_TRUE(IsAscii(line)) << line;
    }
}

pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The name in parentheses may hold spaces; the state and the parent follow the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

bool DescendsFromThisTest(pid_t pid) {
    for (pid_t up = ParentOf(pid); up > 1; up = ParentOf(up)) {
        if (up == ::getpid()) {
            return true;
        }
    }
    return false;
}

bool IsZygote(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string command((std::istreambuf_iterator<char>(in)), {});
    return command.find("--type=zygote") != std::string::npos;
}

// Ends the engine's page processes started under this test, as a crash or the system's
// out-of-memory killer would. A page's process is forked from the engine's zygote and keeps its
// command line.
int KillPageProcesses() {
    int killed = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        if (IsZygote(pid) && IsZygote(ParentOf(pid)) && DescendsFromThisTest(pid)) {
            killed += ::kill(pid, SIGKILL) == 0;
        }
    }
    return killed;
}

class UnansweringPages : public testing::Test {
protected:
    UnansweringPages() {
        for (const auto& [path, colour] :
             std::vector<std::pair<QString, std::string>>{{"/good1.html", "#c03030"},
                                                          {"/good2.html", "#30c030"},
                                                          {"/good3.html", "#3030c0"}}) {
            server_.ServeHtml(
                path, QByteArray::fromStdString(Html(path.mid(1, 5).toStdString(), colour, 1500)));
        }
        // Busy for good once the view is resized, and once the page has loaded.
        server_.ServeHtml("/hang-resize.html",
                          "<title>x</title><script>addEventListener(\"resize\",()=>{while(true)"
                          "{}})</script>");
        server_.ServeHtml("/hang-later.html",
                          QByteArray::fromStdString(
                              Html("Later", "#808080", 1200,
                                   "<script>onload=()=>setTimeout(()=>{for(;;){}},100)</script>")));
        // The picture far down the page is asked for only once the capture scrolls to it: its
        // request ends the page's process in the middle of the capture.
        server_.ServeHtml(
            "/killed.html",
            QByteArray::fromStdString(
                Html("Killed", "#a0a000", 9000,
                     "<img loading=\"lazy\" src=\"/kill.png\" width=\"10\" height=\"10\">")));
        server_.Serve("/kill.png", HttpServer::Response("", "image/png"));
        server_.ServeHtml("/oom.html",
                          "<title>oom</title><script>onload=()=>{const a=[];"
                          "for(;;)a.push(new Array(1e6).fill(1.5))}</script>");
        QObject::connect(&server_, &HttpServer::RequestReceived, [this](const QString& path) {
            if (path == "/kill.png") {
                killed_ += KillPageProcesses();
            }
        });
    }

    std::string Url(const char* path) const { return server_.Url(path).toStdString(); }

    TempDir dir_;
    HttpServer server_;
    int killed_ = 0;
};

TEST_F(UnansweringPages, TheBatchGoesOnPastPagesThatHangOrWhoseProcessEnds) {
    const std::string out = dir_.File("out");
    const std::vector<std::string> pages = {"/good1.html", "/hang-resize.html", "/good2.html",
                                            "/oom.html",   "/hang-later.html",  "/killed.html",
                                            "/good3.html"};
    std::vector<std::string> args;
    for (const auto& page : pages) {
        args.push_back(Url(page.c_str()));
    }
    // Time enough for a good page on a loaded machine; the page that hangs takes all of it.
    for (const char* option : {"--output-dir", "--jobs", "1", "--timeout", "30"}) {
        args.push_back(option);
        if (std::string(option) == "--output-dir") {
            args.push_back(out);
        }
    }
    const ProgramOutcome batch = Capture(args, LittleScriptMemory());

    EXPECT_EQ(batch.status, 3) << batch.err;
    EXPECT_GT(killed_, 0) << "the page's process was never ended";
    EXPECT_NE(batch.err.find("4 pages written, 0 skipped, 3 failed"), std::string::npos)
        << batch.err;
    ExpectOwnEnglishLines(batch.err);
    std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
    ASSERT_EQ(lines.size(), pages.size()) << batch.out;
    const struct {
        const char* page;
        const char* error;  // empty for a page written
    } expected[] = {
        {"/good1.html", ""},
        // The page hears of no resize while it is captured.
        {"/hang-resize.html", ""},
        {"/good2.html", ""},
        {"/oom.html", "ran out of memory"},
        {"/hang-later.html", "stopped answering"},
        {"/killed.html", "process"},
        {"/good3.html", ""},
    };
    for (const auto& page : expected) {
        SCOPED_TRACE(page.page);
        const QJsonObject& line = lines[Url(page.page)];
        if (*page.error == '\0') {
            EXPECT_EQ(Text(line, "status"), "written") << Text(line, "error");
            EXPECT_TRUE(fs::exists(Text(line, "file")));
            continue;
        }
        EXPECT_EQ(Text(line, "status"), "failed");
        EXPECT_NE(Text(line, "error").find(page.error), std::string::npos) << Text(line, "error");
        EXPECT_TRUE(IsAscii(Text(line, "error"))) << Text(line, "error");
    }
}

TEST_F(UnansweringPages, ASinglePageThatHangsFailsInEnglishWithinItsTime) {
    const std::string output = dir_.File("hang.png");
    const ProgramOutcome single =
        Capture({Url("/hang-later.html"), "--output", output, "--timeout", "5"});
    EXPECT_EQ(single.status, 1) << single.err;
    EXPECT_NE(single.err.find("stopped answering"), std::string::npos) << single.err;
    EXPECT_EQ(single.err.find("giving up"), std::string::npos) << single.err;
    ExpectOwnEnglishLines(single.err);
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(UnansweringPages, APageThatMovesOnOnceLoadedIsCapturedWhereItEndsUpOrFailsSayingSo) {
    server_.ServeHtml("/target.html", QByteArray::fromStdString(Html("Target", "#20a0a0", 2200)));
    // The capture has the page load the picture it keeps for when it is scrolled to, far down:
    // a page that moves once that picture is asked for moves in the middle of every capture.
    const std::string onLazyPicture =
        "<div style=\"height:9000px\"></div><img loading=\"lazy\" src=\"/missing.png\" "
        "onerror=\"location.href='%1'\">";
    const struct {
        const char* path;
        std::string body;
        const char* error;  // empty for a page captured where it ends up
        const char* title = "Target";
    } cases[] = {
        {"/soon.html",
         "<script>onload=()=>setTimeout(()=>location.href='/target.html',10)</script>", ""},
        {"/lazy.html", QString::fromStdString(onLazyPicture).arg("/target.html").toStdString(), ""},
        // Within the document: nothing to capture again.
        {"/hash.html", QString::fromStdString(onLazyPicture).arg("#below").toStdString(), "",
         "Moving"},
        {"/restless.html",
         QString::fromStdString(onLazyPicture).arg("/restless.html").toStdString(),
         "kept going on to other addresses"},
    };
    std::vector<std::string> args;
    for (const auto& c : cases) {
        server_.ServeHtml(c.path,
                          QByteArray::fromStdString(Html("Moving", "#ff00ff", 900, c.body)));
        args.push_back(Url(c.path));
    }
    const std::string out = dir_.File("out");
    for (const char* option : {"--output-dir", "--format", "bmp", "--jobs", "2"}) {
        args.push_back(option);
        if (std::string(option) == "--output-dir") {
            args.push_back(out);
        }
    }
    // The same every time.
    for (int run = 0; run < 2; ++run) {
        const ProgramOutcome batch = Capture(args);
        EXPECT_EQ(batch.status, 3) << batch.err;
        std::map<std::string, QJsonObject> lines = ReportLines(batch.out);
        ASSERT_EQ(lines.size(), std::size(cases)) << batch.out;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            const QJsonObject& line = lines[Url(c.path)];
            if (*c.error != '\0') {
                EXPECT_EQ(Text(line, "status"), "failed");
                EXPECT_NE(Text(line, "error").find(c.error), std::string::npos)
                    << Text(line, "error");
                continue;
            }
            EXPECT_EQ(Text(line, "status"), "written") << Text(line, "error");
            EXPECT_TRUE(fs::path(Text(line, "file")).filename().string().starts_with(c.title))
                << Text(line, "file");
            EXPECT_EQ(line["height"].toInt(), c.title == std::string("Target") ? 2200 : 9920);
        }
    }
}

}  // namespace
}  // namespace orbisk::test
