#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "support/HttpServer.h"
#include "support/TempDir.h"

// The real program, ended by a signal while it works, as a user's Ctrl+C, a closed terminal or
// a system shutting down would end it.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

// Far longer than any run here takes; a run still going by then hangs.
constexpr int kHangMs = 120000;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary file of the atomic writer: hidden, named after its target.
bool HasTemporaryFile(const fs::path& folder, const std::string& target) {
    for (const auto& name : Names(folder)) {
        if (name.starts_with("." + target + "."))
            return true;
    }
    return false;
}

// Noise, so that reducing and compressing the picture takes seconds.
void WriteNoisyBmp(const std::string& path, int32_t width, int32_t height) {
    imaging::Bitmap bitmap(width, height, 24);
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
            state = state * 1664525u + 1013904223u;
            row[i] = static_cast<uint8_t>(state >> 24);
        }
    }
    bitmap.SaveToFile(path);
}

class TerminationSignals : public testing::Test {
protected:
    void Start(const QStringList& arguments, const QProcessEnvironment& environment) {
        program_.setProcessEnvironment(environment);
        program_.start(ORBISK_EXECUTABLE, arguments);
        ASSERT_TRUE(program_.waitForStarted());
    }

    // Sends the signal once the condition holds; false, with the program killed, when it never
    // does.
    bool SignalWhen(int signal, const std::function<bool()>& condition) {
        if (!QTest::qWaitFor(
                [&] { return condition() || program_.state() == QProcess::NotRunning; }, kHangMs) ||
            program_.state() == QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
            return false;
        }
        ::kill(static_cast<pid_t>(program_.processId()), signal);
        return true;
    }

    // The exit status; -1 when the program did not exit by itself.
    int WaitForExit() {
        QEventLoop loop;
        QObject::connect(&program_, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kHangMs, &program_, &QProcess::kill);
        if (program_.state() != QProcess::NotRunning)
            loop.exec();
        return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
    }

    static QProcessEnvironment WithoutDisplay() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        return environment;
    }

    TempDir dir_;
    QProcess program_;
};

TEST_F(TerminationSignals, AnInterruptedConversionLeavesNoPartialFile) {
    const std::string input = dir_.File("input.bmp");
    WriteNoisyBmp(input, 6000, 6000);
    WriteBytes(dir_.File("kept.png"), "the old picture");
    const struct {
        int signal;
        const char* target;
    } cases[] = {{SIGINT, "new.png"}, {SIGTERM, "kept.png"}, {SIGHUP, "new.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        Start({"--convert", QString::fromStdString(input),
               QString::fromStdString(dir_.File(c.target))},
              WithoutDisplay());
        ASSERT_TRUE(SignalWhen(c.signal, [&] { return HasTemporaryFile(dir_.Path(), c.target); }))
            << program_.readAllStandardError().toStdString();
        EXPECT_EQ(WaitForExit(), 128 + c.signal);
        EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"input.bmp", "kept.png"}));
        EXPECT_EQ(ReadBytes(dir_.File("kept.png")), "the old picture");
    }
}

TEST_F(TerminationSignals, AnInterruptedCaptureLeavesNoPartialFile) {
    // A tall canvas of noise: its 256-colour PNG takes a while to write.
    WriteBytes(dir_.File("noise.html"),
               "<!doctype html><body style=\"margin:0\"><canvas width=\"1000\" height=\"20000\">"
               "</canvas><script>const c = document.querySelector('canvas').getContext('2d');"
               "const image = c.createImageData(1000, 20000);"
               "for (let i = 0; i < image.data.length; ++i) image.data[i] = Math.random() * 256;"
               "c.putImageData(image, 0, 0);</script></body>");
    Start({"--capture", QString::fromStdString("file://" + dir_.File("noise.html")), "--output",
           QString::fromStdString(dir_.File("page.png"))},
          WithoutDisplay());
    ASSERT_TRUE(SignalWhen(SIGTERM, [&] { return HasTemporaryFile(dir_.Path(), "page.png"); }))
        << program_.readAllStandardError().toStdString();
    EXPECT_EQ(WaitForExit(), 128 + SIGTERM);
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"noise.html"});
}

class WindowSignals : public TerminationSignals {
protected:
    // Starts the window on a page of its own, its settings in ini, and sends the signal once
    // its event loop runs.
    void EndWindow(const std::string& ini, int signal) {
        HttpServer server;
        server.ServeHtml("/first.html", "<title>first</title><p>first</p>");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORBISK_INI", QString::fromStdString(ini));
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            environment.insert(variable, QString::fromStdString(dir_.File(variable)));
        Start({server.Url("/first.html")}, environment);
        // The first page is requested once the window is up and its event loop runs.
        ASSERT_TRUE(SignalWhen(signal, [&] { return server.RequestCount("/first.html") > 0; }))
            << program_.readAllStandardError().toStdString();
    }
};

// The window writes its placement, as its close command does, and ends with the signal.
TEST_F(WindowSignals, TheWindowWritesItsPlacementAndEndsOnSigterm) {
    const std::string ini = dir_.File("Orbisk.ini");
    ASSERT_NO_FATAL_FAILURE(EndWindow(ini, SIGTERM));
    EXPECT_EQ(WaitForExit(), 128 + SIGTERM) << program_.readAllStandardError().toStdString();
    const std::string settings = ReadBytes(ini);
    EXPECT_NE(settings.find("[Window]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Window_State="), std::string::npos) << settings;
    EXPECT_FALSE(HasTemporaryFile(dir_.Path(), "Orbisk.ini"));
}

// A settings file that cannot be written holds the window open for its close command, so that
// the user can make it writable; a signal still ends it, saying what was not written.
TEST_F(WindowSignals, AnUnwritableSettingsFileDoesNotHoldTheWindowOnASignal) {
    // Even root cannot write under a regular file.
    WriteBytes(dir_.File("not-a-folder"), "");
    const std::string ini = dir_.File("not-a-folder") + "/Orbisk.ini";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(EndWindow(ini, signal));
        EXPECT_EQ(WaitForExit(), 128 + signal);
        const std::string err = program_.readAllStandardError().toStdString();
        EXPECT_NE(err.find("orbisk: the window's placement could not be written to " + ini),
                  std::string::npos)
            << err;
    }
}

}  // namespace
}  // namespace orbisk::test

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    // Started in the background, the test would ignore SIGINT, and so would the programs it
    // starts.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::signal(signal, SIG_DFL);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
