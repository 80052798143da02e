#include "cli/HeadlessCapture.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureWriter.h"
#include "cli/BatchCapture.h"
#include "cli/CaptureProfile.h"
#include "cli/HeadlessPage.h"
#include "cli/core/CommandReport.h"
#include "cli/core/OwnStandardError.h"
#include "cli/core/PageReport.h"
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
    if (arguments.ToStandardOutput()) {
        return {};
    }
    return EnglishFailureOf([&] { capture::CheckCaptureCanBeWritten(arguments.output); });
}

// Ends the capture as its report says: its failure on standard error, and with --json its line
// on standard output. Returns the exit status.
int Ended(PageReport& page, const CaptureArguments& arguments, std::ostream& out,
          CommandReport& report, const std::chrono::steady_clock::time_point& began) {
    page.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (!page.error.empty()) {
        report.Line(page.error);
    }
    if (arguments.json) {
        out << page.JsonText() << std::flush;
    }
    if (!out) {
        report.Line("cannot write to standard output");
        return 1;
    }
    return page.error.empty() ? 0 : 1;
}

void CaptureLoadedPage(HeadlessPage& page, const CaptureArguments& arguments, std::ostream& out,
                       CommandReport& report, PageReport& reported) {
    reported.error = EnglishFailureOf([&] {
        const HeadlessPage::Shot shot = page.Capture(arguments.format);
        if (const std::string note = HeadlessPage::UnfinishedNote(shot.unfinished); !note.empty()) {
            report.Line(note);
            reported.warnings.push_back(note);
        }
        reported.width = shot.page.Image().width();
        reported.height = shot.page.Image().height();
        if (arguments.ToStandardOutput()) {
            capture::WriteCaptureToStream(shot.page.AsBitmap(), arguments.format, out,
                                          shot.page.ColourCounts(), arguments.encoding);
            reported.outcome = BatchTally::Outcome::Written;
            return;
        }
        capture::WriteCaptureFile(shot.page.AsBitmap(), arguments.format, arguments.output, {},
                                  files::AtomicFileWriter::Link::WriteThrough,
                                  shot.page.ColourCounts(), arguments.encoding);
        reported.outcome = BatchTally::Outcome::Written;
        reported.file = arguments.output;
        std::error_code error;
        const auto bytes = std::filesystem::file_size(arguments.output, error);
        reported.bytes = error ? -1 : int64_t(bytes);
        if (!arguments.json) {
            out << arguments.output << ": " << reported.width << " x " << reported.height
                << " pixels\n";
        }
    });
    reported.title = page.Title().toStdString();
}

int Capture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    CommandReport report(err);
    const PageAddress address(arguments.address);
    const auto began = std::chrono::steady_clock::now();
    PageReport reported;
    reported.address = address.Shown();
    reported.index = 0;
    reported.started = Iso8601Utc(NowInMilliseconds());
    if (std::string failure = FailureBeforeLoading(address, arguments); !failure.empty()) {
        reported.error = std::move(failure);
        return Ended(reported, arguments, out, report, began);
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
    HeadlessPage page(&profile, arguments, [&](const std::string& note) {
        report.Line(note);
        reported.warnings.push_back(note);
    });
    QEventLoop loop;
    QObject::connect(&page, &HeadlessPage::LoadEnded, &loop, &QEventLoop::quit);
    page.Load(address);
    if (!page.LoadHasEnded()) {
        loop.exec();
    }
    reported.httpStatus = page.HttpStatus();
    reported.finalAddress = page.FinalAddress();
    if (std::string failure = page.LoadFailure(); !failure.empty()) {
        reported.error = std::move(failure);
        reported.title = page.Title().toStdString();
        return Ended(reported, arguments, out, report, began);
    }
    if (const std::string note = page.HttpStatusNote(); !note.empty()) {
        report.Line(note);
        reported.warnings.push_back(note);
    }
    CaptureLoadedPage(page, arguments, out, report, reported);
    return Ended(reported, arguments, out, report, began);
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
