#include "HeadlessCapture.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "BatchCapture.h"
#include "HeadlessPage.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureWriter.h"
#include "capture/core/OwnStandardError.h"
#include "capture/core/Watchdog.h"

namespace orbisk::capture {

namespace {

// The page has --timeout to load and as long again to be captured; should the engine itself stop
// turning the event loop, the watchdog ends the run this long after that.
constexpr int kLastResortSeconds = 60;
constexpr char kPasswordVariable[] = "ORBISK_PASSWORD";
constexpr char kPrefix[] = "orbisk --capture: ";

std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// false, with the reason on err, for what is sure to fail before anything is loaded.
bool CheckBeforeLoading(const PageAddress& address, const CaptureArguments& arguments,
                        std::ostream& err) {
    if (const std::string refusal = address.Refusal(); !refusal.empty()) {
        err << kPrefix << refusal << "\n";
        return false;
    }
    try {
        CheckCaptureCanBeWritten(arguments.output);
        return true;
    } catch (const std::exception& e) {
        err << kPrefix << e.what() << "\n";
        return false;
    }
}

int CaptureLoadedPage(HeadlessPage& page, const CaptureArguments& arguments, std::ostream& out,
                      std::ostream& err) {
    try {
        const HeadlessPage::Shot shot = page.Capture(arguments.format);
        if (const std::string note = HeadlessPage::UnfinishedNote(shot.unfinished); !note.empty()) {
            err << kPrefix << note << "\n";
        }
        WriteCaptureFile(shot.page.AsBitmap(), arguments.format, arguments.output);
        out << arguments.output << ": " << shot.page.Image().width() << " x "
            << shot.page.Image().height() << " pixels\n";
        return 0;
    } catch (const std::exception& e) {
        err << kPrefix << EnglishMessage(e) << "\n";
        return 1;
    }
}

int Capture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    const PageAddress address(arguments.address);
    if (!CheckBeforeLoading(address, arguments, err)) {
        return 1;
    }
    // The time limit is a timer of the event loop; should a loop nested inside it never return,
    // the watchdog still ends the run.
    const Watchdog watchdog(Milliseconds(2 * arguments.timeoutSeconds + kLastResortSeconds),
                            kPrefix + address.Shown() + " was not captured within " +
                                std::to_string(kLastResortSeconds) +
                                " seconds after its time ran out; giving up\n");
    QWebEngineProfile profile;
    HeadlessPage page(&profile, arguments, err);
    QEventLoop loop;
    QObject::connect(&page, &HeadlessPage::LoadEnded, &loop, &QEventLoop::quit);
    page.Load(address);
    if (!page.LoadHasEnded()) {
        loop.exec();
    }
    if (const std::string failure = page.LoadFailure(); !failure.empty()) {
        err << kPrefix << failure << "\n";
        return 1;
    }
    if (const std::string note = page.HttpStatusNote(); !note.empty()) {
        err << kPrefix << note << "\n";
    }
    return CaptureLoadedPage(page, arguments, out, err);
}

}  // namespace

std::optional<CaptureArguments> ReadCaptureArguments(const std::vector<std::string>& args,
                                                     std::ostream& err) {
    try {
        CaptureArguments arguments = ParseCaptureArguments(args);
        ReadCapturePassword(arguments, std::getenv(kPasswordVariable));
        // The engine's own processes need not see it.
        ::unsetenv(kPasswordVariable);
        return arguments;
    } catch (const CaptureUsageError& e) {
        err << "orbisk --capture: " << e.what() << "\n" << CaptureUsage();
        return std::nullopt;
    }
}

void SilenceEngineReports() {
    OwnStandardError::Keep();
    QLoggingCategory::setFilterRules("*=false");
    // The engine's network code writes its errors (a certificate it does not trust) straight to
    // standard error, below Qt's logging.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
    }
}

int RunCaptureCommand(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.IsBatch()) {
        return RunBatchCapture(arguments, out, err);
    }
    return Capture(arguments, out, err);
}

}  // namespace orbisk::capture
