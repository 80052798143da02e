/*
 * Runs a real browser behind its DevTools pipe and checks what comes back from loads, evaluations,
 * screenshots, failed commands and the browser's end. The fixture serves two small pages, starts a
 * browser and puts a client on its transport; a test opens a PageSession on a client, loads a page
 * with Load and reads values out of it with Evaluate. Sessions opened on one client share its
 * pipe, which is what the cookie and reply-order tests rely on. Two tests use a browser of their
 * own: one to watch it end, one to give it a smaller message limit.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "devtools/Base64.h"
#include "devtools/BrowserProcess.h"
#include "devtools/DevToolsClient.h"
#include "devtools/DevToolsError.h"
#include "devtools/PageSession.h"
#include "devtools/PipePeer.h"
#include "devtools/ServedPages.h"

namespace orbisk::devtools {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Kind = DevToolsError::Kind;

// An upper bound for steps that should succeed, long so that a slow machine does not fail them.
// The test of a timeout passes its own short deadline instead.
constexpr auto kGenerous = 60s;

// The titles differ so that document.title tells which page is loaded. Both paths share one
// origin, so a cookie set on one can be seen on the other.
const std::map<QString, QByteArray> kPages = {
    {"/", "<!doctype html><title>Served title</title><p>Served body</p>"},
    {"/other", "<!doctype html><title>Other page</title><p>Other body</p>"},
};

// A real browser with one client, and the test's pages.
class DevToolsBrowserTest : public testing::Test {
protected:
    // Static, because the member initialisers here and in the derived fixture call it; the derived
    // one passes a lower limit.
    static BrowserOptions Options(size_t maxMessageBytes = PipeTransport::kDefaultMaxMessageBytes) {
        BrowserOptions options;
        options.maxMessageBytes = maxMessageBytes;
        return options;
    }

    // Returns once the page has loaded, so a following Evaluate sees the finished document. The
    // Page domain is enabled first: without it the browser sends no load event and the wait would
    // run to its deadline.
    static void Load(PageSession& page, const std::string& url) {
        page.Command("Page.enable");
        const json navigated = page.Command("Page.navigate", {{"url", url}});
        // A navigation that fails, on a refused connection for example, still gets a successful
        // reply with errorText in it, so no exception would report it. The assertion leaves Load
        // but not the test that called it.
        ASSERT_FALSE(navigated.contains("errorText")) << navigated.dump();
        page.WaitForEvent("Page.loadEventFired", {}, Deadline::In(kGenerous));
    }

    // Gives the value of the expression as JSON; returnByValue asks for the value itself instead
    // of a handle to an object in the page.
    static json Evaluate(PageSession& page, const std::string& expression) {
        const json result =
            page.Command("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                         Deadline::In(kGenerous));
        // A script that throws is also a successful reply, told apart by exceptionDetails.
        EXPECT_FALSE(result.contains("exceptionDetails")) << result.dump();
        // An expression that yields undefined has no "value" member and gives JSON null here.
        return result.at("result").value("value", json());
    }

    // The order matters: the client is built on the browser's transport, so it is declared after
    // the browser and destroyed before it.
    test::ServedPages pages{kPages};
    BrowserProcess browser{Options()};
    DevToolsClient client{browser.Transport()};
};

TEST_F(DevToolsBrowserTest, LoadsAServedPageAndEvaluatesInIt) {
    PageSession page = PageSession::Open(client, Deadline::In(kGenerous));
    EXPECT_FALSE(page.SessionId().empty());
    Load(page, pages.Url("/"));
    EXPECT_EQ(Evaluate(page, "document.title"), "Served title");
    EXPECT_EQ(Evaluate(page, "location.href"), pages.Url("/"));
}

// The processes of the group that still run. The browser's own children are not ours to reap:
// once ended, they may stay zombies until the system's init reaps them.
std::vector<pid_t> RunningInGroup(pid_t group) {
    // Reads /proc/<pid>/stat of every process, whose text begins "pid (command) state parent
    // group".
    std::vector<pid_t> running;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the folders with all-digit names are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command may itself hold spaces and brackets, so the fields are counted from the last
        // ')'. In "12 (a) b) S 1 12" that leaves "S 1 12": state S, parent 1, group 12.
        const size_t close = stat.rfind(')');
        // A process that ended after the folder was listed gives an empty text, and is passed
        // over.
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        fields >> state >> parent >> processGroup;
        if (processGroup == group && state != 'Z')
            running.push_back(std::stoi(name));
    }
    return running;
}

// Width and height of a PNG file, from its IHDR chunk.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
    // The file starts with an 8-byte signature, then the first chunk: 4 bytes of length, the type
    // at 12, the width at 16 and the height at 20.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // PNG numbers have their highest byte first: 00 00 02 80 gives 2 * 256 + 128 = 640. The cast
    // to unsigned char matters for the last byte, as a signed 0x80 would be extended and set all
    // the higher bits.
    const auto bigEndian = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png.at(at + i));
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

TEST_F(DevToolsBrowserTest, AScreenshotHasTheSizeOfTheViewSet) {
    PageSession page = PageSession::Open(client, Deadline::In(kGenerous));
    Load(page, pages.Url("/"));
    // The second size is far taller than a usual window. A scale factor of 1 makes one CSS pixel
    // one image pixel, so the PNG can be compared with the numbers sent.
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1200, 3000}}) {
        page.Command(
            "Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
        const json shot =
            page.Command("Page.captureScreenshot", {{"format", "png"}}, Deadline::In(kGenerous));
        const std::string png = DecodeBase64(shot.at("data").get<std::string>());
        EXPECT_EQ(PngSize(png), std::pair(uint32_t(width), uint32_t(height)));
        // The page itself must see the height too, not just the picture.
        EXPECT_EQ(Evaluate(page, "innerHeight"), height);
    }
}

TEST_F(DevToolsBrowserTest, AnUnknownMethodIsAProtocolErrorAndTheSessionGoesOn) {
    PageSession page = PageSession::Open(client, Deadline::In(kGenerous));
    try {
        page.Command("Orbisk.noSuchMethod");
        ADD_FAILURE() << "the browser knew it";
    } catch (const DevToolsError& error) {
        EXPECT_EQ(error.kind(), Kind::Protocol);
        // The JSON-RPC code for a method that does not exist.
        EXPECT_EQ(error.ProtocolCode(), -32601);
        EXPECT_NE(error.ProtocolMessage().find("Orbisk.noSuchMethod"), std::string::npos)
            << error.ProtocolMessage();
    }
    EXPECT_EQ(Evaluate(page, "6 * 7"), 42);
}

TEST_F(DevToolsBrowserTest, TwoContextsDoNotShareCookies) {
    PageSession first = PageSession::Open(client, Deadline::In(kGenerous));
    PageSession second = PageSession::Open(client, Deadline::In(kGenerous));
    EXPECT_NE(first.BrowserContextId(), second.BrowserContextId());
    Load(first, pages.Url("/"));
    Evaluate(first, "document.cookie = 'flavour=oat; max-age=3600'");
    // The same host as the first page, so nothing but the separate context can hide the cookie.
    Load(second, pages.Url("/other"));
    EXPECT_EQ(Evaluate(first, "document.cookie"), "flavour=oat");
    EXPECT_EQ(Evaluate(second, "document.cookie"), "");
    // A fresh load shows that the cookie was stored in the context and not just held by the old
    // document.
    Load(first, pages.Url("/other"));
    EXPECT_EQ(Evaluate(first, "document.cookie"), "flavour=oat") << "kept in its own context";
}

// One loop drives several pages: what is read while one waits is kept for the other.
TEST_F(DevToolsBrowserTest, RepliesAndEventsWaitForTheirSession) {
    PageSession first = PageSession::Open(client, Deadline::In(kGenerous));
    PageSession second = PageSession::Open(client, Deadline::In(kGenerous));
    Load(first, pages.Url("/"));
    // Sent without waiting for the load, so the load event of this page may be read while the
    // second page is being driven.
    first.Command("Page.navigate", {{"url", pages.Url("/other")}});
    // Answered at once, while the next commands are those of the other page.
    const int pending = first.Send("Runtime.evaluate", {{"expression", "6 * 7"}});
    Load(second, pages.Url("/"));
    EXPECT_EQ(Evaluate(second, "document.title"), "Served title");
    // This is the whole reply of Runtime.evaluate, not unpacked by Evaluate: "result" is the
    // object that describes the value, and 42 is its "value".
    EXPECT_EQ(first.WaitForReply(pending, Deadline::In(kGenerous)).at("result").at("value"), 42);
    // Load has already taken the event of the first navigation, so this one belongs to "/other".
    first.WaitForEvent("Page.loadEventFired", {}, Deadline::In(kGenerous));
    EXPECT_EQ(Evaluate(first, "document.title"), "Other page");
    for (const ProtocolEvent& event : second.DrainEvents())
        EXPECT_EQ(event.sessionId, second.SessionId());
}

TEST_F(DevToolsBrowserTest, ACommandOutOfTimeIsATimeoutAndTheSessionGoesOn) {
    PageSession page = PageSession::Open(client, Deadline::In(kGenerous));
    // The promise never settles and awaitPromise holds the reply back until it does, so the
    // command can end only by its deadline.
    EXPECT_EQ(ErrorKindOf([&] {
                  page.Command("Runtime.evaluate",
                               {{"expression", "new Promise(() => {})"}, {"awaitPromise", true}},
                               Deadline::In(500ms));
              }),
              Kind::Timeout);
    EXPECT_EQ(Evaluate(page, "'still here'"), "still here");
}

TEST_F(DevToolsBrowserTest, AKilledBrowserEndsTheNextCommand) {
    PageSession page = PageSession::Open(client, Deadline::In(kGenerous));
    ASSERT_EQ(::kill(browser.Pid(), SIGKILL), 0);
    EXPECT_EQ(ErrorKindOf([&] {
                  // The long deadline makes the two outcomes distinct: the error has to come from
                  // the closed pipe, not from time running out.
                  page.Command("Runtime.evaluate", {{"expression", "1"}}, Deadline::In(kGenerous));
              }),
              Kind::BrowserEnded);
}

TEST_F(DevToolsBrowserTest, EndingTheBrowserRemovesItsProfileAndProcesses) {
    std::string profile;
    // The browser's pid serves as the id of its process group, so its children can still be found
    // once it has gone.
    pid_t group = -1;
    {
        // Inside a scope, so that page, client and browser are destroyed in that order before the
        // checks below.
        BrowserProcess own(Options());
        DevToolsClient ownClient(own.Transport());
        PageSession page = PageSession::Open(ownClient, Deadline::In(kGenerous));
        Load(page, pages.Url("/"));
        profile = own.ProfileFolder();
        group = own.Pid();
        // Shows that there was a profile to remove; otherwise its absence later would prove
        // nothing.
        EXPECT_FALSE(std::filesystem::is_empty(profile));
    }
    EXPECT_FALSE(std::filesystem::exists(profile));
    // SIGKILL takes a moment to end the processes that are not our children.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The loop also ends at its deadline, so the check after it looks once more and lists the pids
    // that are left.
    while (!RunningInGroup(group).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(RunningInGroup(group), std::vector<pid_t>()) << "processes of the browser are left";
}

// Adds a second browser, whose transport takes messages of at most 64 << 10 = 65536 bytes, beside
// the one of the base fixture.
class DevToolsSmallLimitTest : public DevToolsBrowserTest {
protected:
    BrowserProcess limited{Options(64 << 10)};
    DevToolsClient limitedClient{limited.Transport()};
};

TEST_F(DevToolsSmallLimitTest, AReplyOverTheLimitIsRefusedAndTheNextOneArrives) {
    PageSession page = PageSession::Open(limitedClient, Deadline::In(kGenerous));
    // The reply holds 200000 characters, about three times the limit.
    EXPECT_EQ(ErrorKindOf([&] { Evaluate(page, "'x'.repeat(200000)"); }), Kind::MessageTooLarge);
    // The long string stays in the page; its length, 1000, is all that travels, so the reply fits.
    EXPECT_EQ(Evaluate(page, "'y'.repeat(1000).length"), 1000);
}

}  // namespace
}  // namespace orbisk::devtools
