#include "HeadlessCapture.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "BrowserView.h"
#include "CapturedPage.h"
#include "PageScript.h"
#include "UnattendedAnswers.h"
#include "WholePageCapture.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureWriter.h"
#include "capture/core/HttpStatus.h"
#include "capture/core/Watchdog.h"

namespace orbisk::capture {

namespace {

constexpr int kViewHeight = 768;
// How long past the time limit a run may go on, capturing and writing the page it loaded, before
// the watchdog ends it.
constexpr int kCaptureSeconds = 60;
constexpr char kPasswordVariable[] = "ORBISK_PASSWORD";

// The address as the messages show it: without a password it may carry.
std::string Shown(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    return url.password().isEmpty() ? address : url.toString(QUrl::RemovePassword).toStdString();
}

std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// How the page's load ended.
struct PageLoad {
    enum class Outcome { Loaded, Failed, TimedOut };
    Outcome outcome = Outcome::TimedOut;
    int httpStatus = 0;  // the HTTP error status the server answered with; 0 for none
    QString reason;      // the engine's words for a failure
};

PageLoad LoadPage(BrowserView& web, const CaptureArguments& arguments) {
    PageLoad load;
    QEventLoop loop;
    QObject::connect(
        web.Page(), &QWebEnginePage::loadingChanged, &loop, [&](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                return;
            }
            load.outcome = PageLoad::Outcome::Failed;
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                load.outcome = PageLoad::Outcome::Loaded;
            } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                // The engine counts an error status as a failed load, but the page the server
                // sent with it is there and is what the user asked to see.
                load.outcome = PageLoad::Outcome::Loaded;
                load.httpStatus = info.errorCode();
            } else {
                load.reason = info.errorString();
            }
            loop.quit();
        });
    QTimer::singleShot(Milliseconds(arguments.timeoutSeconds), &loop, &QEventLoop::quit);
    web.Navigate(QString::fromStdString(arguments.address));
    loop.exec();
    return load;
}

// false, with the reason on err, when the page cannot be captured.
bool ReportLoad(const PageLoad& load, const UnattendedAnswers& answers,
                const CaptureArguments& arguments, std::ostream& err) {
    switch (load.outcome) {
        case PageLoad::Outcome::Loaded:
            if (load.httpStatus == 401 && !answers.LoginFailure().isEmpty()) {
                err << "orbisk --capture: " << answers.LoginFailure().toStdString() << "\n";
                return false;
            }
            if (load.httpStatus != 0) {
                err << "orbisk --capture: " << Shown(arguments.address)
                    << " answered with HTTP status " << HttpStatusText(load.httpStatus) << "\n";
            }
            return true;
        case PageLoad::Outcome::Failed:
            err << "orbisk --capture: cannot load " << Shown(arguments.address);
            if (!load.reason.isEmpty()) {
                err << " (" << load.reason.toStdString() << ")";
            }
            err << "\n";
            return false;
        case PageLoad::Outcome::TimedOut:
            err << "orbisk --capture: " << Shown(arguments.address) << " did not finish loading in "
                << arguments.timeoutSeconds << " seconds\n";
            return false;
    }
    return false;
}

// false, with the reason on err, for what is sure to fail before anything is loaded.
bool CheckBeforeLoading(const CaptureArguments& arguments, std::ostream& err) {
    if (QUrl::fromUserInput(QString::fromStdString(arguments.address)).scheme() == "javascript") {
        err << "orbisk --capture: " << Shown(arguments.address)
            << " is a script, not a page to capture\n";
        return false;
    }
    try {
        CheckCaptureCanBeWritten(arguments.output);
        return true;
    } catch (const std::exception& e) {
        err << "orbisk --capture: " << e.what() << "\n";
        return false;
    }
}

int CaptureLoadedPage(BrowserView& web, const CaptureArguments& arguments, std::ostream& out,
                      std::ostream& err) {
    try {
        browser::PageScript(web.Page())
            .Await(browser::PageScript::Resource(":/orbisk/capture/DocumentComplete.js"));
        WholePageCapture capture(web);
        capture.SetSizeLimit([&arguments](int width, int height) {
            return FormatSizeError(arguments.format, width, height);
        });
        const CapturedPage page = capture.CaptureWholePage();
        if (const WholePageCapture::ImageLoad images = capture.Images(); images.unfinished > 0) {
            err << "orbisk --capture: some images did not load within "
                << WholePageCapture::kDeferredContentMs / 1000 << " seconds: " << images.unfinished
                << " of " << images.total << "\n";
        }
        WriteCaptureFile(page.AsBitmap(), arguments.format, arguments.output);
        out << arguments.output << ": " << page.Image().width() << " x " << page.Image().height()
            << " pixels\n";
        return 0;
    } catch (const CaptureError& e) {
        err << "orbisk --capture: " << e.English() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "orbisk --capture: " << e.what() << "\n";
        return 1;
    }
}

int Capture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    if (!CheckBeforeLoading(arguments, err)) {
        return 1;
    }
    // The time limit is a timer of the event loop; should a loop nested inside it never return,
    // the watchdog still ends the run.
    const Watchdog watchdog(Milliseconds(arguments.timeoutSeconds + kCaptureSeconds),
                            "orbisk --capture: " + Shown(arguments.address) +
                                " was not captured within " + std::to_string(kCaptureSeconds) +
                                " seconds after the time limit; giving up\n");
    QWebEngineProfile profile;
    QWidget window;
    auto* web = new BrowserView(&profile, QString(), &window, BrowserView::Attendance::Unattended);
    const UnattendedAnswers answers(*web->Page(), arguments, err);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web);
    window.resize(arguments.width, kViewHeight);
    window.show();

    if (!ReportLoad(LoadPage(*web, arguments), answers, arguments, err)) {
        return 1;
    }
    return CaptureLoadedPage(*web, arguments, out, err);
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
    QLoggingCategory::setFilterRules("*=false");
    // The engine's network code writes its errors (a certificate it does not trust) straight to
    // standard error, below Qt's logging.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
    }
}

int RunCaptureCommand(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    return Capture(arguments, out, err);
}

}  // namespace orbisk::capture
