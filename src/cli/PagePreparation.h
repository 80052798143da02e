#pragma once

#include <QDeadlineTimer>
#include <QJsonValue>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <string>

#include "capture/core/CaptureError.h"
#include "cli/core/CaptureArguments.h"

class BrowserView;

namespace orbisk::capture {
class WholePageCapture;
}

namespace orbisk::cli {

// What the options that act on the page do to a loaded page around its capture, in this order:
// --javascript runs, --wait-for is waited for and --hide's elements are hidden (Prepare); then,
// within the capture, --wait is waited once the deferred content is in, and the picture is cut
// to --selector's box with --padding around it, measured in the page as it is drawn. Every
// failure is a CaptureError whose English message says which option failed and why, in the
// page's words where the page gave them.
//
// The style sheet that hides elements stays in the page: the command line throws the page away
// once it is captured, and a page that went on to another address has lost it with its document.
class PagePreparation {
public:
    // web and arguments must outlive the preparation; every wait ends with deadline.
    PagePreparation(BrowserView& web, const CaptureArguments& arguments, QDeadlineTimer deadline);

    void Prepare();
    // Has capture wait --wait before laying the page out and keep only --selector's box.
    void ApplyTo(capture::WholePageCapture& capture);

private:
    void CheckSelectors();
    void RunJavascript();
    void WaitForExpression();
    void HideElements();
    // The user's code as the text of a function of the page's: an expression's value, or the
    // body of statements. Raises CaptureError for code that is neither.
    enum class Form { Plain, Async };
    QString UserFunction(const char* option, const std::string& code, Form form);
    void Wait();
    QRect ElementArea(const QSize& document);
    // The map a script of the page's own world gives back.
    QVariantMap RunInPage(const QString& script, const QJsonValue& argument);
    // RunInPage for a poll of a wait: the error expired gives when the time runs out first.
    QVariantMap Poll(const QString& script, const QJsonValue& argument,
                     const std::function<capture::CaptureError()>& expired);
    QVariantMap RunInProgram(const QString& script, const QJsonValue& argument);
    qint64 TimeLeftMs() const;
    // Turns the event loop for ms, or as much of it as the deadline leaves.
    void Pause(qint64 ms);

    BrowserView& web_;
    const CaptureArguments& arguments_;
    QDeadlineTimer deadline_;
};

}  // namespace orbisk::cli
