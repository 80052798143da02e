#include "cli/HeadlessCapture.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureWriter.h"
#include "cli/BatchCapture.h"
#include "cli/CaptureProfile.h"
#include "cli/HeadlessPage.h"
#include "cli/core/CommandReport.h"
#include "cli/core/OwnStandardError.h"
#include "cli/core/Watchdog.h"

namespace orbisk::cli {

namespace {

constexpr char kPasswordVariable[] = "ORBISK_PASSWORD";

std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// The reason, empty when there is none, why the capture is sure to fail before anything is
// loaded.
std::string FailureBeforeLoading(const PageAddress& address, const CaptureArguments& arguments) {
    if (std::string refusal = address.Refusal(); !refusal.empty()) {
        return refusal;
    }
    return EnglishFailureOf([&] { capture::CheckCaptureCanBeWritten(arguments.output); });
}

int CaptureLoadedPage(HeadlessPage& page, const CaptureArguments& arguments, std::ostream& out,
                      CommandReport& report) {
    const std::string failure = EnglishFailureOf([&] {
        const HeadlessPage::Shot shot = page.Capture(arguments.format);
        if (const std::string note = HeadlessPage::UnfinishedNote(shot.unfinished); !note.empty()) {
            report.Line(note);
        }
        capture::WriteCaptureFile(shot.page.AsBitmap(), arguments.format, arguments.output, {},
                                  files::AtomicFileWriter::Link::WriteThrough,
                                  shot.page.ColourCounts());
        out << arguments.output << ": " << shot.page.Image().width() << " x "
            << shot.page.Image().height() << " pixels\n";
    });
    if (!failure.empty()) {
        report.Line(failure);
        return 1;
    }
    return 0;
}

int Capture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    CommandReport report(err);
    const PageAddress address(arguments.address);
    if (const std::string failure = FailureBeforeLoading(address, arguments); !failure.empty()) {
        report.Line(failure);
        return 1;
    }
    // The page has --timeout to load and as long again, with --wait, to be captured. The time limit
    // is a timer of the event loop; should a loop nested inside it never return, the watchdog still
    // ends the run.
    const Watchdog watchdog(
        Milliseconds(2 * arguments.timeoutSeconds + arguments.waitSeconds + kLastResortSeconds),
        CommandReport::LineText(address.Shown() + " was not captured within " +
                                std::to_string(kLastResortSeconds) +
                                " seconds after its time ran out; giving up"));
    QWebEngineProfile profile;
    if (const std::string note = SetUpCaptureProfile(profile, arguments); !note.empty()) {
        report.Line(note);
    }
    HeadlessPage page(&profile, arguments, report.Notes());
    QEventLoop loop;
    QObject::connect(&page, &HeadlessPage::LoadEnded, &loop, &QEventLoop::quit);
    page.Load(address);
    if (!page.LoadHasEnded()) {
        loop.exec();
    }
    if (const std::string failure = page.LoadFailure(); !failure.empty()) {
        report.Line(failure);
        return 1;
    }
    if (const std::string note = page.HttpStatusNote(); !note.empty()) {
        report.Line(note);
    }
    return CaptureLoadedPage(page, arguments, out, report);
}

}  // namespace

std::optional<CaptureArguments> ReadCaptureArguments(const std::vector<std::string>& args,
                                                     std::ostream& err) {
    try {
        const InputWaitNote waiting = [&err](const std::string& line) {
            CommandReport(err).Line(line);
        };
        CaptureArguments arguments = ParseCaptureArguments(args, waiting);
        if (arguments.help) {
            return arguments;
        }
        ReadCapturePassword(arguments, std::getenv(kPasswordVariable), waiting);
        for (const std::string& note : ReadCaptureCookies(arguments, waiting)) {
            CommandReport(err).Line(note);
        }
        // The engine's own processes need not see it.
        ::unsetenv(kPasswordVariable);
        return arguments;
    } catch (const CaptureUsageError& e) {
        CommandReport(err).Line(e.what());
        err << "Try 'orbisk --capture --help'.\n";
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
    if (arguments.verbose) {
        // The engine tells only the page's warnings and errors unless asked for all it logs, and
        // newer engines tell their start-up details only as debug messages.
        QLoggingCategory::setFilterRules(
            "js.debug=true\njs.info=true\nqt.webenginecontext.debug=true");
    }
    if (arguments.IsBatch()) {
        return RunBatchCapture(arguments, out, err);
    }
    return Capture(arguments, out, err);
}

}  // namespace orbisk::cli
