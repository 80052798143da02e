// The least a whole-page capture through Debian's headless Chromium can do, and orbisk's capture
// over the same browser beside it. One chromium-headless-shell takes the pages, N at a time (its
// work on one page goes on while the other's answer is read): each page is loaded at
// WIDTH x 768, measured, the view set to WIDTH x 8,000 and each band taken as a PNG with
// optimizeForSpeed; nothing is decoded or written. With --capture each of N threads runs orbisk's
// capture (src/capture/chromium: the page scripts, the bands, the PNGs decoded into the page's
// bitmap, nothing written) in a browser of its own, as the DevTools client is one thread's. Prints
// the wall time and the CPU time of the whole process tree (this program and every process of
// its browsers), so that the capture's time over the floor's shows what the capture adds.
//   orbisk_chromium_floor [--capture] [--at-once N] [--width PIXELS] ADDRESS...
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/chromium/ChromiumPageCapture.h"
#include "capture/core/CaptureError.h"
#include "devtools/BrowserProcess.h"
#include "devtools/DevToolsClient.h"
#include "devtools/PageSession.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using orbisk::devtools::Deadline;
using orbisk::devtools::PageSession;

constexpr int kBandRows = 8000;
constexpr int kWindowRows = 768;
constexpr auto kPageTime = 120s;

struct Settings {
    bool capture = false;
    size_t atOnce = 2;
    int width = 1200;
    std::vector<std::string> addresses;
};

// The CPU time so far of the processes of one group that have not been reaped, with what the
// reaped ones left to their parents.
double GroupCpuSeconds(pid_t group) {
    const double tick = double(::sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt,
        // cmajflt, utime, stime, cutime, cstime.
        std::istringstream fields(stat.substr(close + 2));
        std::string skip;
        pid_t processGroup = 0;
        fields >> skip >> skip >> processGroup;
        for (int i = 0; i < 8; ++i) {
            fields >> skip;
        }
        long long user = 0, system = 0, childUser = 0, childSystem = 0;
        fields >> user >> system >> childUser >> childSystem;
        if (processGroup == group) {
            seconds += double(user + system + childUser + childSystem) / tick;
        }
    }
    return seconds;
}

double OwnCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SetView(PageSession& page, int width, int height) {
    page.Command(
        "Emulation.setDeviceMetricsOverride",
        {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

// One page of the floor at a time in one session: each step sends one command (or waits for
// the load) and the next step reads its answer, so that the browser works on the other pages'
// commands in between.
class FloorSlot {
public:
    FloorSlot(orbisk::devtools::DevToolsClient& client, const Settings& settings)
        : settings_(settings), page_(PageSession::Open(client)) {
        page_.Command("Page.enable");
    }

    // Starts the page; false when there was none left.
    bool Start(std::atomic<size_t>& next) {
        const size_t index = next++;
        if (index >= settings_.addresses.size()) {
            return false;
        }
        SetView(page_, settings_.width, kWindowRows);
        page_.Command("Page.navigate", {{"url", settings_.addresses[index]}});
        step_ = Step::Loading;
        return true;
    }

    // Reads the answer of the step under way and sends the next; false once the page is done.
    bool Advance() {
        switch (step_) {
            case Step::Loading:
                page_.WaitForEvent("Page.loadEventFired", {}, Deadline::In(kPageTime));
                pending_ =
                    page_.Send("Runtime.evaluate", {{"expression",
                                                     "[document.documentElement.scrollWidth, "
                                                     "document.documentElement.scrollHeight]"},
                                                    {"returnByValue", true}});
                step_ = Step::Measuring;
                return true;
            case Step::Measuring: {
                const json size = Reply().at("result").at("value");
                height_ = size.at(1).get<int>();
                top_ = 0;
                pending_ = page_.Send("Emulation.setDeviceMetricsOverride",
                                      {{"width", settings_.width},
                                       {"height", std::min(kBandRows, height_)},
                                       {"deviceScaleFactor", 1},
                                       {"mobile", false}});
                step_ = Step::Enlarging;
                return true;
            }
            case Step::Enlarging:
            case Step::Taking:
                Reply();
                if (step_ == Step::Taking) {
                    ++bands_;
                    top_ += kBandRows;
                }
                if (top_ >= height_) {
                    return false;
                }
                pending_ =
                    page_.Send("Runtime.evaluate",
                               {{"expression", "window.scrollTo(0, " + std::to_string(top_) +
                                                   "); new Promise(r => requestAnimationFrame(r))"},
                                {"awaitPromise", true}});
                step_ = Step::Scrolling;
                return true;
            case Step::Scrolling:
                Reply();
                pending_ = page_.Send("Page.captureScreenshot",
                                      {{"format", "png"},
                                       {"optimizeForSpeed", true},
                                       {"clip",
                                        {{"x", 0},
                                         {"y", top_},
                                         {"width", settings_.width},
                                         {"height", std::min(kBandRows, height_ - top_)},
                                         {"scale", 1}}}});
                step_ = Step::Taking;
                return true;
        }
        return false;
    }

    int Bands() const { return bands_; }

private:
    enum class Step { Loading, Measuring, Enlarging, Scrolling, Taking };

    json Reply() { return page_.WaitForReply(pending_, Deadline::In(kPageTime)); }

    const Settings& settings_;
    PageSession page_;
    Step step_ = Step::Loading;
    int pending_ = 0;
    int height_ = 0;
    int top_ = 0;
    int bands_ = 0;
};

struct Totals {
    double browserCpu = 0;
    int bands = 0;
    long long rows = 0;
};

Totals RunFloor(const Settings& settings) {
    orbisk::devtools::BrowserProcess browser;
    orbisk::devtools::DevToolsClient client(browser.Transport());
    std::vector<FloorSlot> slots;
    slots.reserve(settings.atOnce);
    std::vector<bool> busy;
    std::atomic<size_t> next = 0;
    for (size_t i = 0; i < settings.atOnce; ++i) {
        slots.emplace_back(client, settings);
        busy.push_back(slots.back().Start(next));
    }
    for (bool any = true; any;) {
        any = false;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (busy[i] && !slots[i].Advance()) {
                busy[i] = slots[i].Start(next);
            }
            any = any || busy[i];
        }
    }
    Totals totals;
    for (const FloorSlot& slot : slots) {
        totals.bands += slot.Bands();
    }
    totals.browserCpu = GroupCpuSeconds(browser.Pid());
    return totals;
}

Totals RunCaptures(const Settings& settings) {
    std::atomic<size_t> next = 0;
    std::mutex lock;
    Totals totals;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < settings.atOnce; ++i) {
        threads.emplace_back([&] {
            try {
                orbisk::devtools::BrowserProcess browser;
                orbisk::devtools::DevToolsClient client(browser.Transport());
                PageSession page = PageSession::Open(client);
                orbisk::capture::ChromiumCaptureOptions options;
                options.viewWidth = settings.width;
                options.timeout = kPageTime;
                orbisk::capture::ChromiumPageCapture::PreparePage(page, options,
                                                                  Deadline::In(kPageTime));
                long long rows = 0;
                for (size_t index = next++; index < settings.addresses.size(); index = next++) {
                    page.Command("Page.navigate", {{"url", settings.addresses[index]}});
                    page.WaitForEvent("Page.loadEventFired", {}, Deadline::In(kPageTime));
                    rows += orbisk::capture::ChromiumPageCapture(page, options)
                                .Capture()
                                .Bitmap()
                                .Height();
                }
                const double cpu = GroupCpuSeconds(browser.Pid());
                const std::lock_guard<std::mutex> held(lock);
                totals.browserCpu += cpu;
                totals.rows += rows;
            } catch (const std::exception& error) {
                const std::lock_guard<std::mutex> held(lock);
                failures.push_back(orbisk::capture::EnglishMessage(error));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (!failures.empty()) {
        throw std::runtime_error(failures.front());
    }
    return totals;
}

std::optional<Settings> ReadArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--capture") {
            settings.capture = true;
        } else if ((argument == "--at-once" || argument == "--width") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value <= 0) {
                return std::nullopt;
            }
            if (argument == "--width") {
                settings.width = value;
            } else {
                settings.atOnce = size_t(value);
            }
        } else if (argument.starts_with("-")) {
            return std::nullopt;
        } else {
            settings.addresses.push_back(argument);
        }
    }
    if (settings.addresses.empty()) {
        return std::nullopt;
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Settings> settings = ReadArguments(argc, argv);
    if (!settings) {
        std::fprintf(stderr,
                     "usage: orbisk_chromium_floor [--capture] [--at-once N] [--width PIXELS] "
                     "ADDRESS...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const Totals totals = settings->capture ? RunCaptures(*settings) : RunFloor(*settings);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu pages, %zu at a time, %d px wide: wall %.2f s, cpu %.2f s",
                    settings->capture ? "capture" : "floor", settings->addresses.size(),
                    settings->atOnce, settings->width, wall, totals.browserCpu + OwnCpuSeconds());
        if (settings->capture) {
            std::printf(" (%lld rows)\n", totals.rows);
        } else {
            std::printf(" (%d bands)\n", totals.bands);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orbisk_chromium_floor: %s\n", error.what());
        return 1;
    }
    return 0;
}
