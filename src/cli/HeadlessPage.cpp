#include "cli/HeadlessPage.h"

#include <signal.h>

#include <QEventLoop>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <cmath>
#include <sstream>

#include "browser/BrowserView.h"
#include "browser/PageScript.h"
#include "browser/PageScriptError.h"
#include "capture/core/CaptureWriter.h"
#include "cli/PagePreparation.h"
#include "cli/RequestHeaders.h"
#include "cli/UnattendedAnswers.h"
#include "cli/core/HttpStatus.h"

namespace orbisk::cli {

namespace {

// Addresses a page may go on to while it is captured before it counts as never settling.
constexpr int kMostMoves = 3;
// How long the first call on a page that has just loaded may go unanswered before it is made
// again.
constexpr int kFirstCallMs = 3000;

const char* EndedBecause(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
        case QWebEnginePage::NormalTerminationStatus:
            return "the page's process ended";
        case QWebEnginePage::AbnormalTerminationStatus:
        case QWebEnginePage::CrashedTerminationStatus:
            return "the page's process crashed or ran out of memory";
        case QWebEnginePage::KilledTerminationStatus:
            return "the page's process was killed";
    }
    return "the page's process ended";
}

}  // namespace

HeadlessPage::HeadlessPage(QWebEngineProfile* profile, const CaptureArguments& arguments,
                           PageNotes notes)
    : arguments_(arguments),
      web_(new BrowserView(profile, QString(), &window_, BrowserView::Attendance::Unattended)),
      answers_(std::make_unique<UnattendedAnswers>(*web_->Page(), arguments, std::move(notes))) {
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web_);
    // The engine's viewport is the view's rectangle on the screen in layout pixels, widened to
    // whole ones: where a corner falls between them at the scale (a frame's border of 2 device
    // pixels at 1.5, say), the page is laid out a pixel wider and taller than asked. A window
    // without a frame at the screen's origin starts on a whole layout pixel at every scale.
    window_.setWindowFlags(Qt::FramelessWindowHint);
    window_.move(0, 0);
    window_.resize(arguments.width, arguments.height);
    window_.show();
    connect(web_->Page(), &QWebEnginePage::loadingChanged, this, &HeadlessPage::LoadingChanged);
    connect(web_->Page(), &QWebEnginePage::renderProcessTerminated, this,
            &HeadlessPage::RendererEnded);
    timeLimit_.setSingleShot(true);
    connect(&timeLimit_, &QTimer::timeout, this, [this] { End(Outcome::TimedOut); });
}

HeadlessPage::~HeadlessPage() = default;

void HeadlessPage::Load(const PageAddress& address) {
    shownAddress_ = address.Shown();
    answers_->SetPageAddress(address.Parts());
    AddRequestHeaders(address);
    timeLimit_.start(std::chrono::milliseconds(std::llround(arguments_.timeoutSeconds * 1000)));
    web_->View()->load(address.Url());
}

void HeadlessPage::AddRequestHeaders(const PageAddress& address) {
    if (arguments_.headers.empty()) {
        return;
    }
    // The page's own, living as long as it does: in a batch each page's headers go to its own
    // site.
    auto* headers = new RequestHeaders(arguments_.headers, address.Parts(), web_->Page());
    connect(headers, &RequestHeaders::LoadingAfresh, this, [this] { loadingAfresh_ = true; });
    web_->Page()->setUrlRequestInterceptor(headers);
}

void HeadlessPage::LoadingChanged(const QWebEngineLoadingInfo& info) {
    if (loadingAfresh_ && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
        // The load stopped at a redirect that the headers must not follow; the next goes on.
        loadingAfresh_ = false;
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        ++loadsBegun_;
        loading_ = true;
        return;
    }
    loading_ = false;
    latestReason_.clear();
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        latest_ = Outcome::Loaded;
        // The engine treats a status of 400 or more as a failed load: one that succeeded over
        // HTTP was answered with a success.
        const QString scheme = info.url().scheme();
        if (!ended_ && (scheme == "http" || scheme == "https")) {
            httpStatus_ = 200;
        }
    } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The engine counts an error status as a failed load, but the page the server sent with
        // it is there and is what the user asked to see.
        latest_ = Outcome::Loaded;
        if (!ended_) {
            httpStatus_ = info.errorCode();
        }
    } else {
        latest_ = Outcome::Failed;
        latestReason_ = info.errorString();
    }
    if (!ended_) {
        reason_ = latestReason_;
        End(latest_);
    }
}

void HeadlessPage::RendererEnded(QWebEnginePage::RenderProcessTerminationStatus status) {
    loading_ = false;
    latest_ = Outcome::Failed;
    latestReason_ = EndedBecause(status);
    if (!ended_) {
        reason_ = latestReason_;
        End(Outcome::Failed);
    }
}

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
            if (httpStatus_ == 401 && !answers_->LoginFailure().isEmpty()) {
                return answers_->LoginFailure().toStdString();
            }
            if (arguments_.failOnHttpError && httpStatus_ >= 400) {
                return HttpStatusNote();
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

std::string HeadlessPage::FinalAddress() const {
    return web_->Page()->url().toString(QUrl::RemovePassword | QUrl::FullyEncoded).toStdString();
}

std::string HeadlessPage::HttpStatusNote() const {
    if (httpStatus_ < 400) {
        return {};
    }
    return shownAddress_ + " answered with HTTP status " + HttpStatusText(httpStatus_);
}

HeadlessPage::Shot HeadlessPage::Capture(capture::CaptureFormat format) {
    // --wait comes on top of the page's time.
    const QDeadlineTimer deadline(std::chrono::milliseconds(
        std::llround((arguments_.timeoutSeconds + arguments_.waitSeconds) * 1000)));
    try {
        for (int moves = 0;; ++moves) {
            if (loading_) {
                WaitForMove(deadline);
            }
            const int loads = loadsBegun_;
            capture::WholePageCapture capture(*web_);
            capture.ThrowPageAwayAfter();
            capture.SetDeadline(deadline);
            if (format == capture::CaptureFormat::Png && arguments_.encoding.palettePng) {
                capture.CountColoursWhileDrawing();
            }
            capture.SetSizeLimit([format](int width, int height) {
                return capture::FormatSizeError(format, width, height);
            });
            std::optional<Shot> shot;
            try {
                WaitForCompleteDocument(deadline);
                PagePreparation preparation(*web_, arguments_, deadline);
                preparation.Prepare();
                preparation.ApplyTo(capture);
                shot = Shot{capture.CaptureWholePage(), capture.Unfinished()};
            } catch (const capture::CaptureError&) {
                // What failed may be the page it was leaving.
                if (loadsBegun_ == loads) {
                    throw;
                }
            }
            if (loadsBegun_ == loads) {
                return std::move(*shot);
            }
            // The next page must not find the view as the capture left it.
            capture.RestorePageStyle();
            if (moves == kMostMoves) {
                throw capture::CaptureError(
                    "ページが別のアドレスへ移り続けたため、キャプチャできませんでした。",
                    "The page kept going on to other addresses while it was captured (last " +
                        web_->Page()->url().toString(QUrl::RemovePassword).toStdString() + ").",
                    capture::CaptureError::Kind::Moved);
            }
        }
    } catch (const capture::CaptureError& error) {
        if (error.kind() == capture::CaptureError::Kind::NoAnswer ||
            error.kind() == capture::CaptureError::Kind::OutOfTime) {
            EndHungRenderer();
        }
        throw;
    }
}

void HeadlessPage::WaitForCompleteDocument(QDeadlineTimer deadline) {
    const QString complete = browser::PageScript::Resource(":/orbisk/capture/DocumentComplete.js");
    try {
        browser::PageScript script(web_->Page(), browser::PageScript::World::Program, deadline);
        // On a busy machine the engine now and then never answers the first call made on a page
        // that has just loaded, while the same call made again is answered at once: the call is
        // made again while there is time, each attempt with a time of its own rather than the
        // capture's. Asking again is harmless: the answer of an abandoned call is not taken for
        // a later one's.
        browser::PageScript attempt(web_->Page(), browser::PageScript::World::Program);
        const QDeadlineTimer calls(browser::PageScript::kTimeoutMs);
        while (calls.remainingTime() > 2 * kFirstCallMs &&
               (deadline.isForever() || deadline.remainingTime() > 2 * kFirstCallMs)) {
            if (attempt.TryAwait(complete, {}, kFirstCallMs)) {
                return;
            }
        }
        script.Await(complete, {}, int(calls.remainingTime()));
    } catch (const browser::PageScriptError& error) {
        throw capture::CaptureErrorFor(error);
    }
}

void HeadlessPage::WaitForMove(QDeadlineTimer deadline) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(web_->Page(), &QWebEnginePage::loadingChanged, &loop, [this, &loop] {
        if (!loading_) {
            loop.quit();
        }
    });
    connect(web_->Page(), &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    limit.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
    if (loading_) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const std::string moved =
        "The page went on to " + web_->Page()->url().toString(QUrl::RemovePassword).toStdString();
    if (loading_) {
        throw capture::CaptureError(
            "時間内にキャプチャできませんでした。",
            moved + ", which did not finish loading in the time the capture had.",
            capture::CaptureError::Kind::Moved);
    }
    if (latest_ == Outcome::Failed) {
        throw capture::CaptureError(
            "ページの移動先を読み込めませんでした。",
            moved + ", which could not be loaded (" + latestReason_.toStdString() + ").",
            capture::CaptureError::Kind::Moved);
    }
}

void HeadlessPage::EndHungRenderer() {
    // A page busy for good keeps its process busy after the view is gone, and a process the
    // engine may give a later page too: it is ended now, as a browser's "page unresponsive"
    // prompt would.
    const qint64 pid = web_->Page()->renderProcessPid();
    if (pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
    }
}

std::string HeadlessPage::UnfinishedNote(const capture::UnfinishedContent& content) {
    return capture::UnfinishedContentNote(content,
                                          capture::WholePageCapture::kDeferredContentMs / 1000);
}

QString HeadlessPage::Title() const {
    return web_->Page()->title();
}

}  // namespace orbisk::cli
