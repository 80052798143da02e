/*
 * Loads one page in a browser view inside a window of its own and captures it once the load has
 * ended. Load starts a time limit and then the page; whichever of the engine's loading report and
 * the timer comes first reaches End, which fixes the outcome and emits LoadEnded. LoadFailure and
 * HttpStatusNote put that outcome into words, and Capture hands the view to WholePageCapture.
 */
#include "HeadlessPage.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <cmath>
#include <sstream>

#include "BrowserView.h"
#include "PageScript.h"
#include "UnattendedAnswers.h"
#include "capture/core/CaptureWriter.h"
#include "capture/core/HttpStatus.h"

namespace orbisk::capture {

namespace {

constexpr int kViewHeight = 768;

}  // namespace

// answers_ keeps references to arguments and notes, so both must outlive this object. The view is
// freed by window_, its Qt parent.
HeadlessPage::HeadlessPage(QWebEngineProfile* profile, const CaptureArguments& arguments,
                           std::ostream& notes)
    : arguments_(arguments),
      web_(new BrowserView(profile, QString(), &window_, BrowserView::Attendance::Unattended)),
      answers_(std::make_unique<UnattendedAnswers>(*web_->Page(), arguments, notes)) {
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web_);
    window_.resize(arguments.width, kViewHeight);
    window_.show();
    connect(web_->Page(), &QWebEnginePage::loadingChanged, this, &HeadlessPage::LoadingChanged);
    timeLimit_.setSingleShot(true);
    connect(&timeLimit_, &QTimer::timeout, this, [this] { End(Outcome::TimedOut); });
}

HeadlessPage::~HeadlessPage() = default;

void HeadlessPage::Load(const PageAddress& address) {
    shownAddress_ = address.Shown();
    answers_->SetPageAddress(address.Parts());
    // Seconds become whole milliseconds, so 2.5 gives 2500. The clock starts before the request,
    // so the limit covers the whole load.
    timeLimit_.start(std::chrono::milliseconds(std::llround(arguments_.timeoutSeconds * 1000)));
    web_->View()->load(address.Url());
}

void HeadlessPage::LoadingChanged(const QWebEngineLoadingInfo& info) {
    if (ended_ || info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        End(Outcome::Loaded);
    } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The engine counts an error status as a failed load, but the page the server sent with
        // it is there and is what the user asked to see.
        httpStatus_ = info.errorCode();
        End(Outcome::Loaded);
    } else {
        reason_ = info.errorString();
        End(Outcome::Failed);
    }
}

// The first caller wins: a loading report after the timeout, or the reverse, is dropped, so
// LoadEnded is emitted at most once. The signal comes last because its receivers may read the
// outcome.
void HeadlessPage::End(Outcome outcome) {
    if (ended_) {
        return;
    }
    ended_ = true;
    outcome_ = outcome;
    timeLimit_.stop();
    emit LoadEnded();
}

std::string HeadlessPage::LoadFailure() const {
    switch (outcome_) {
        case Outcome::Loaded:
            // Other error statuses count as loaded, so a 404 gives an empty text here and is told
            // by HttpStatusNote instead.
            if (httpStatus_ == 401 && !answers_->LoginFailure().isEmpty()) {
                return answers_->LoginFailure().toStdString();
            }
            return {};
        case Outcome::Failed:
            return "cannot load " + shownAddress_ +
                   (reason_.isEmpty() ? "" : " (" + reason_.toStdString() + ")");
        case Outcome::Loading:
        case Outcome::TimedOut: {
            std::ostringstream text;
            text << shownAddress_ << " did not finish loading in " << arguments_.timeoutSeconds
                 << " seconds";
            return text.str();
        }
    }
    return {};
}

std::string HeadlessPage::HttpStatusNote() const {
    if (httpStatus_ == 0) {
        return {};
    }
    return shownAddress_ + " answered with HTTP status " + HttpStatusText(httpStatus_);
}

HeadlessPage::Shot HeadlessPage::Capture(CaptureFormat format) {
    browser::PageScript(web_->Page())
        .Await(browser::PageScript::Resource(":/orbisk/capture/DocumentComplete.js"));
    WholePageCapture capture(*web_);
    capture.LeavePageDrawn();
    // The limit is checked before the picture's memory is allocated, so a page too large for the
    // format fails early.
    capture.SetSizeLimit(
        [format](int width, int height) { return FormatSizeError(format, width, height); });
    Shot shot;
    shot.page = capture.CaptureWholePage();
    // Read after the capture, which notes what is unfinished as it goes.
    shot.unfinished = capture.Unfinished();
    return shot;
}

std::string HeadlessPage::UnfinishedNote(const UnfinishedContent& content) {
    return UnfinishedContentNote(content, WholePageCapture::kDeferredContentMs / 1000);
}

QString HeadlessPage::Title() const {
    return web_->Page()->title();
}

}  // namespace orbisk::capture
