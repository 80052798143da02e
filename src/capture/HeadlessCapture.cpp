#include "HeadlessCapture.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "BrowserView.h"
#include "CapturedPage.h"
#include "PageScript.h"
#include "WholePageCapture.h"
#include "capture/core/CaptureError.h"
#include "capture/core/CaptureWriter.h"
#include "capture/core/HttpStatus.h"

namespace orbisk::capture {

namespace {

constexpr int kViewHeight = 768;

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
    const auto timeout = std::chrono::milliseconds(std::llround(arguments.timeoutSeconds * 1000));
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    web.Navigate(QString::fromStdString(arguments.address));
    loop.exec();
    return load;
}

// false, with the reason on err, when the page cannot be captured.
bool ReportLoad(const PageLoad& load, const CaptureArguments& arguments, std::ostream& err) {
    switch (load.outcome) {
        case PageLoad::Outcome::Loaded:
            if (load.httpStatus != 0) {
                err << "orbisk --capture: " << arguments.address << " answered with HTTP status "
                    << HttpStatusText(load.httpStatus) << "\n";
            }
            return true;
        case PageLoad::Outcome::Failed:
            err << "orbisk --capture: cannot load " << arguments.address;
            if (!load.reason.isEmpty()) {
                err << " (" << load.reason.toStdString() << ")";
            }
            err << "\n";
            return false;
        case PageLoad::Outcome::TimedOut:
            err << "orbisk --capture: " << arguments.address << " did not finish loading in "
                << arguments.timeoutSeconds << " seconds\n";
            return false;
    }
    return false;
}

int Capture(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    QWebEngineProfile profile;
    QWidget window;
    auto* web = new BrowserView(&profile, QString(), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web);
    window.resize(arguments.width, kViewHeight);
    window.show();

    if (!ReportLoad(LoadPage(*web, arguments), arguments, err)) {
        return 1;
    }
    try {
        browser::PageScript(web->Page())
            .Await(browser::PageScript::Resource(":/orbisk/capture/DocumentComplete.js"));
        WholePageCapture capture(*web);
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

}  // namespace

std::optional<CaptureArguments> ReadCaptureArguments(const std::vector<std::string>& args,
                                                     std::ostream& err) {
    try {
        return ParseCaptureArguments(args);
    } catch (const CaptureUsageError& e) {
        err << "orbisk --capture: " << e.what() << "\n" << CaptureUsage();
        return std::nullopt;
    }
}

void SilenceEngineReports() {
    QLoggingCategory::setFilterRules("*=false");
}

int RunCaptureCommand(const CaptureArguments& arguments, std::ostream& out, std::ostream& err) {
    return Capture(arguments, out, err);
}

}  // namespace orbisk::capture
