#include "HeadlessCapture.h"

#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>
#include <optional>
#include <stdexcept>

#include "BrowserView.h"
#include "CapturedPage.h"
#include "PageScript.h"
#include "WholePageCapture.h"
#include "capture/core/CaptureArguments.h"
#include "capture/core/CaptureWriter.h"

namespace orbisk::capture {

namespace {

constexpr int kViewHeight = 768;
constexpr int kLoadTimeoutMs = 120000;

// Waits for the page's load to end; nullopt when it takes too long.
std::optional<bool> LoadPage(BrowserView& web, const std::string& address) {
    std::optional<bool> result;
    QEventLoop loop;
    QObject::connect(web.Page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        result = ok;
        loop.quit();
    });
    QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
    web.Navigate(QString::fromStdString(address));
    loop.exec();
    return result;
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

    const std::optional<bool> loaded = LoadPage(*web, arguments.address);
    if (!loaded || !*loaded) {
        err << "orbisk --capture: cannot load " << arguments.address
            << (loaded ? "" : " (no answer within 120 seconds)") << "\n";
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
    } catch (const std::exception& e) {
        err << "orbisk --capture: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int RunCaptureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CaptureArguments arguments;
    try {
        arguments = ParseCaptureArguments(args);
    } catch (const CaptureUsageError& e) {
        err << "orbisk --capture: " << e.what() << "\n" << CaptureUsage();
        return 2;
    }
    return Capture(arguments, out, err);
}

}  // namespace orbisk::capture
