#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>

#include "capture/CapturedPage.h"
#include "capture/WholePageCapture.h"
#include "cli/PageAddress.h"
#include "cli/core/CaptureArguments.h"
#include "cli/core/CommandReport.h"

class BrowserView;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace orbisk::cli {

class UnattendedAnswers;

// One page loaded and captured with nobody watching, in a browser control and window of its own
// (offscreen without a display), the view --width wide and --height tall. The page's dialogs,
// logins and certificate errors are answered as the arguments say and told on notes, one line each.
class HeadlessPage : public QObject {
    Q_OBJECT
public:
    // arguments and notes must outlive the page.
    HeadlessPage(QWebEngineProfile* profile, const CaptureArguments& arguments, PageNotes notes);
    ~HeadlessPage() override;

    // Starts loading address, one that PageAddress::Refusal does not refuse; LoadEnded follows once
    // the page has loaded, has failed, or has not finished loading within --timeout.
    void Load(const PageAddress& address);
    bool LoadHasEnded() const { return ended_; }

    // Why the page that was loaded cannot be captured, as the user reads it; empty when it can.
    std::string LoadFailure() const;
    // The HTTP status the page came with (200 for a page loaded over HTTP without an error
    // status); 0 for none (a file, a page that did not load). An error page the server sent is
    // captured unless --fail-on-http-error says otherwise.
    int HttpStatus() const { return httpStatus_; }
    // The warning for an error status; empty for none.
    std::string HttpStatusNote() const;
    // Where the page ended up after redirects, without a password.
    std::string FinalAddress() const;

    struct Shot {
        capture::CapturedPage page;
        capture::UnfinishedContent unfinished;
    };
    // Waits for the loaded document to be complete, acts on it as the options say (--javascript,
    // --wait-for, --hide, --wait) and captures it whole, or --selector's part of it, within
    // --timeout and --wait. A page that goes on to another address while it is captured is
    // captured again once that has loaded. Raises CaptureError (with its English message): a page
    // over the format's size limits, one the engine does not draw, one that stops answering, whose
    // process ends or that keeps moving. A page that stopped answering has its process ended:
    // nothing of it is kept.
    Shot Capture(capture::CaptureFormat format);
    // What the user reads about what was still loading or animating when the capture stopped
    // waiting; empty when everything had finished.
    static std::string UnfinishedNote(const capture::UnfinishedContent& content);

    QString Title() const;

signals:
    void LoadEnded();

private:
    enum class Outcome { Loading, Loaded, Failed, TimedOut };

    void AddRequestHeaders(const PageAddress& address);
    void LoadingChanged(const QWebEngineLoadingInfo& info);
    void RendererEnded(QWebEnginePage::RenderProcessTerminationStatus status);
    void End(Outcome outcome);
    void WaitForCompleteDocument(QDeadlineTimer deadline);
    // Waits for the page's latest load to end; raises CaptureError when it fails.
    void WaitForMove(QDeadlineTimer deadline);
    void EndHungRenderer();

    const CaptureArguments& arguments_;
    QWidget window_;
    BrowserView* web_;
    std::unique_ptr<UnattendedAnswers> answers_;
    QTimer timeLimit_;
    std::string shownAddress_;
    Outcome outcome_ = Outcome::Loading;
    bool ended_ = false;
    int httpStatus_ = 0;
    QString reason_;  // the engine's words for a failure
    // The loads the page began, the first included, and whether the latest is still going,
    // and how it ended: a page may go on to another address once it has loaded.
    int loadsBegun_ = 0;
    bool loading_ = false;
    Outcome latest_ = Outcome::Loading;
    QString latestReason_;
    bool loadingAfresh_ = false;  // a load stopped by the headers' redirect is not an ending
};

}  // namespace orbisk::cli
