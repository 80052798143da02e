#include "devtools/BrowserProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "devtools/DevToolsError.h"
#include "devtools/PipePeer.h"
#include "support/TempDir.h"

namespace orbisk::devtools {
namespace {

using namespace std::chrono_literals;
using orbisk::test::ReadBytes;
using orbisk::test::TempDir;
using orbisk::test::WriteBytes;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether pid names a process that still runs (not gone, nor a zombie waiting to be reaped).
bool Running(pid_t pid) {
    // The state letter follows the program's name, which stands in parentheses and may itself hold
    // spaces or parentheses, hence the search from the end. In "42 (a b) S 1" the last ")" is at 7
    // and the state "S" at 9. A text without ")" counts as not running.
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// SIGKILL takes a moment to end a process that is not our child, which nothing here waits for.
bool EndsSoon(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (Running(pid)) {
        // Polls with a limit, so that a process that survives fails the test instead of hanging
        // it.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A stand-in for the browser that notes how it was started, leaves a child in its process group
// and tells it is ready on its protocol pipe, as the browser's first message would.
class StandInBrowser {
public:
    explicit StandInBrowser(bool ignoresSigterm = false) {
        // The ready message comes after all the records, and its closing NUL is what ends a
        // message on the pipe. The trap is set before sleep starts, and an ignored signal stays
        // ignored in a child, so with ignoresSigterm the sleep does not react to SIGTERM either.
        // The loop around wait keeps the shell alive until it is ended from outside.
        const std::string script = std::string("#!/bin/sh\n") + "out='" + folder.Path().string() +
                                   "'\n" +
                                   "printf '%s\\n' \"$@\" > \"$out/arguments\"\n"
                                   "ls /proc/$$/fd > \"$out/fds\"\n"
                                   "readlink /proc/$$/fd/3 /proc/$$/fd/4 > \"$out/pipes\"\n"
                                   "echo 'the stand-in on standard error' >&2\n" +
                                   (ignoresSigterm ? "trap '' TERM\n" : "") +
                                   "sleep 600 &\n"
                                   "echo $! > \"$out/child\"\n"
                                   "printf '{\"ready\":true}\\000' >&4\n"
                                   "while :; do wait; done\n";
        WriteBytes(Program(), script);
        ::chmod(Program().c_str(), 0755);
    }

    std::string Program() const { return folder.File("browser.sh"); }
    std::string Record(const std::string& name) const { return ReadBytes(folder.File(name)); }

    // Holds the script and its records, and outlives the browser in each test, so the child's pid
    // can still be read after the browser has ended.
    TempDir folder;
};

TEST(BrowserProcess, StartsTheBrowserOnItsPipeWithAFreshProfile) {
    StandInBrowser standIn;
    // A descriptor that some library left open to every program this one starts.
    const int leaked = ::fcntl(STDERR_FILENO, F_DUPFD, 100);
    // F_DUPFD picks the lowest free number from 100 up and leaves close-on-exec unset, so the
    // browser would inherit the descriptor unless BrowserProcess keeps it back.
    ASSERT_GE(leaked, 100);
    BrowserOptions options;
    options.program = standIn.Program();
    options.extraArguments = {"--window-size=800,600"};
    options.errorLog = standIn.folder.File("browser.log");
    // Kept outside the inner scope, since both are checked once the browser object is gone.
    std::string profile;
    pid_t pid = -1;
    {
        BrowserProcess browser(options);
        // Has to come before any record is read: the message tells that the script has finished
        // writing them.
        EXPECT_EQ(browser.Transport().Receive(Deadline::In(60s)), R"({"ready":true})");
        ::close(leaked);
        profile = browser.ProfileFolder();
        pid = browser.Pid();
        EXPECT_TRUE(std::filesystem::is_directory(profile));
        EXPECT_FALSE(browser.Ended());

        const std::vector<std::string> arguments = Lines(standIn.Record("arguments"));
        for (const char* expected :
             {"--remote-debugging-pipe", "--headless", "--disable-gpu", "--hide-scrollbars",
              "--no-first-run", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--mute-audio", "--window-size=800,600"}) {
            EXPECT_TRUE(Contains(arguments, expected)) << expected;
        }
        EXPECT_TRUE(Contains(arguments, "--user-data-dir=" + profile));
        // The sandbox is switched off for root and for no other user.
        EXPECT_EQ(Contains(arguments, "--no-sandbox"), ::geteuid() == 0);
        ASSERT_FALSE(arguments.empty());
        EXPECT_EQ(arguments.back(), "about:blank");

        const std::vector<std::string> fds = Lines(standIn.Record("fds"));
        EXPECT_TRUE(Contains(fds, "3") && Contains(fds, "4"));
        EXPECT_FALSE(Contains(fds, std::to_string(leaked))) << "the program's own descriptor";
        // For a pipe the link reads like "pipe:[12345]", so finding the prefix at 0 tells a pipe
        // from a file or terminal.
        for (const std::string& end : Lines(standIn.Record("pipes")))
            EXPECT_EQ(end.rfind("pipe:", 0), 0u) << end;
        EXPECT_EQ(standIn.Record("browser.log"), "the stand-in on standard error\n");
    }
    EXPECT_FALSE(std::filesystem::exists(profile));
    EXPECT_FALSE(Running(pid));
    // The sleep was started by the script and is not a child of this test, so its end can only be
    // polled for.
    EXPECT_TRUE(EndsSoon(std::stoi(standIn.Record("child")))) << "a process the browser started";
}

TEST(BrowserProcess, ABrowserThatIgnoresSigtermIsKilledAfterTheGrace) {
    StandInBrowser standIn(true);
    BrowserOptions options;
    options.program = standIn.Program();
    options.endGrace = 200ms;
    pid_t pid = -1;
    {
        BrowserProcess browser(options);
        EXPECT_EQ(browser.Transport().Receive(Deadline::In(60s)), R"({"ready":true})");
        pid = browser.Pid();
    }
    EXPECT_FALSE(Running(pid));
    // The sleep ignores SIGTERM too, so its end shows that SIGKILL reached more than the browser's
    // own process.
    EXPECT_TRUE(EndsSoon(std::stoi(standIn.Record("child"))));
}

TEST(BrowserProcess, AProgramThatCannotStartSaysWhy) {
    TempDir folder;
    // Covers a missing path, a bare name that a search of PATH does not find, a folder, which
    // exists but cannot be executed, and an empty name.
    const std::pair<std::string, int> cases[] = {
        {"/nonexistent/orbisk-browser", ENOENT},
        {"orbisk-browser-on-no-path", ENOENT},
        {folder.Path().string(), EACCES},
        {"", ENOENT},
    };
    for (const auto& [program, error] : cases) {
        BrowserOptions options;
        options.program = program;
        try {
            // The failure has to come out of the constructor itself, with the system's error
            // number and its text in the message.
            BrowserProcess browser(options);
            ADD_FAILURE() << "started " << program;
        } catch (const DevToolsError& e) {
            EXPECT_EQ(e.kind(), DevToolsError::Kind::BrowserNotStarted) << program;
            EXPECT_EQ(e.SystemError(), error) << program;
            EXPECT_NE(std::string(e.what()).find(std::strerror(error)), std::string::npos)
                << e.what();
        }
    }
}

TEST(BrowserProcess, AProgramThatEndsAtOnceEndsTheProtocol) {
    BrowserOptions options;
    // A bare name, found through PATH. The program starts properly and exits without a word, so
    // the constructor succeeds and it is Receive that reports the end, as BrowserEnded.
    options.program = "true";
    BrowserProcess browser(options);
    EXPECT_EQ(ErrorKindOf([&] { browser.Transport().Receive(Deadline::In(60s)); }),
              DevToolsError::Kind::BrowserEnded);
}

}  // namespace
}  // namespace orbisk::devtools
