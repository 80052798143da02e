/*
 * Acts on a loaded page before its capture by running scripts in it and reading back the maps they
 * answer with. The user's own code runs in the page's world through RunInPage, while checks,
 * hiding and measuring run in the program's world through RunInProgram. Prepare does its steps at
 * once; ApplyTo only hands over callbacks, which the capture calls later. Scripts and pauses share
 * one deadline, so time spent in one step is gone for the next. Waiting turns a nested event loop,
 * so the page goes on working meanwhile.
 */
#include "cli/PagePreparation.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "browser/BrowserView.h"
#include "browser/PageScript.h"
#include "browser/PageScriptError.h"
#include "capture/WholePageCapture.h"
#include "capture/core/CaptureError.h"

namespace orbisk::cli {

namespace {

// How often a condition or a promise of the page's is asked about.
constexpr int kPollMs = 100;

// The name is that of a file among the program's resources under :/orbisk/cli/.
const QString& PreparationScript(const char* name) {
    return browser::PageScript::Resource(QString(":/orbisk/cli/") + name);
}

// Only the command line prepares pages, and it speaks English.
capture::CaptureError Failure(const std::string& english) {
    return capture::CaptureError("ページの準備ができませんでした。", english);
}

// A wait of the user's that used up the page's time: the capture's time ran out, as it does for
// a page that stops answering.
capture::CaptureError OutOfTime(const std::string& english) {
    return capture::CaptureError("ページの準備ができませんでした。", english,
                                 capture::CaptureError::Kind::OutOfTime);
}

// A value missing from a script's answer comes out as an empty string.
std::string Text(const QVariant& value) {
    return value.toString().toStdString();
}

// The page's script of this name, called with its argument and the function made of the user's
// code; the code is written into the script's text, as the page's Content-Security-Policy may
// forbid making functions of text in the page.
QString WithUserFunction(const char* name, const QString& function) {
    // The line break before the closing parenthesis ends a // comment on the script's last line,
    // which would otherwise swallow the call.
    return "argument => (" + PreparationScript(name) + "\n)(argument, " + function + ")";
}

}  // namespace

PagePreparation::PagePreparation(BrowserView& web, const CaptureArguments& arguments,
                                 QDeadlineTimer deadline)
    : web_(web), arguments_(arguments), deadline_(deadline) {}

// Selectors are checked first, so that a mistyped one is told before the user's code has changed
// the page or a wait has used up time. Hiding comes last, so that it also reaches elements which
// the code added or the wait brought in.
void PagePreparation::Prepare() {
    try {
        CheckSelectors();
        RunJavascript();
        WaitForExpression();
        HideElements();
    } catch (const browser::PageScriptError& error) {
        throw capture::CaptureErrorFor(error);
    }
}

// The callbacks hold this, so the preparation must live as long as the capture may call them.
// Seconds become whole milliseconds, so 1.5 gives 1500, the same number Wait pauses for.
void PagePreparation::ApplyTo(capture::WholePageCapture& capture) {
    if (arguments_.waitSeconds > 0) {
        capture.SetBeforeLayout([this] { Wait(); }, std::llround(arguments_.waitSeconds * 1000));
    }
    if (!arguments_.selector.empty()) {
        // The box is measured when the capture asks for it, not here, as the layout may still
        // change until then.
        capture.SetArea([this](const QSize& document) { return ElementArea(document); });
    }
}

void PagePreparation::CheckSelectors() {
    // SelectorError.js answers with the error's text; an empty answer lets the selector pass.
    const auto check = [this](const char* option, const std::string& selector) {
        const std::string error =
            Text(browser::PageScript(web_.Page(), browser::PageScript::World::Program, deadline_)
                     .Run(PreparationScript("SelectorError.js"), QString::fromStdString(selector)));
        if (!error.empty()) {
            throw Failure(std::string(option) + " " + selector + " is not a valid selector (" +
                          error + ")");
        }
    };
    if (!arguments_.selector.empty()) {
        check("--selector", arguments_.selector);
    }
    for (const std::string& selector : arguments_.hide) {
        check("--hide", selector);
    }
}

void PagePreparation::RunJavascript() {
    if (arguments_.javascript.empty()) {
        return;
    }
    // The async form lets the code use await, and makes its outcome a promise that may settle long
    // after the script has answered.
    const QString function = UserFunction("--javascript", arguments_.javascript, Form::Async);
    // RunCode.js and every later CodeSettled.js get the same key, which ties the polls to this
    // run. The random part keeps it from meeting a name the page already uses.
    const QString key = "orbiskCode" + QUuid::createUuid().toString(QUuid::Id128);
    QVariantMap answer =
        RunInPage(WithUserFunction("RunCode.js", function), QJsonObject{{"key", key}});
    const auto unsettled = [this] {
        std::ostringstream text;
        text << "the promise of the --javascript code did not settle within "
             << arguments_.timeoutSeconds << " seconds";
        return OutOfTime(text.str());
    };
    // Code that has finished by the first answer skips the loop. An error ends it even when the
    // answer is still marked pending.
    while (answer.value("pending").toBool() && !answer.contains("error")) {
        // Gives up when less than a whole poll is left: with 60 ms to go it fails now instead of
        // pausing and asking once more.
        if (TimeLeftMs() < kPollMs) {
            throw unsettled();
        }
        Pause(kPollMs);
        answer = Poll(PreparationScript("CodeSettled.js"), key, unsettled);
    }
    if (answer.contains("error")) {
        throw Failure("the --javascript code failed: " + Text(answer.value("error")));
    }
}

void PagePreparation::WaitForExpression() {
    if (arguments_.waitFor.empty()) {
        return;
    }
    // The text is built once, so the form of the user's code is checked a single time and each
    // poll runs the same script.
    const QString check = WithUserFunction(
        "ExpressionTrue.js", UserFunction("--wait-for", arguments_.waitFor, Form::Plain));
    const auto neverTrue = [this] {
        std::ostringstream text;
        text << "the --wait-for expression did not become true within " << arguments_.timeoutSeconds
             << " seconds: " << arguments_.waitFor;
        return OutOfTime(text.str());
    };
    // The expression is tried before any pause, so one that is already true costs no wait. Only
    // the later tries go through Poll: running out of time in the first one is reported as a page
    // that did not answer, not as an expression that stayed false.
    for (bool first = true;; first = false) {
        const QVariantMap answer = first ? RunInPage(check, {}) : Poll(check, {}, neverTrue);
        if (answer.contains("error")) {
            throw Failure("the --wait-for expression failed: " + Text(answer.value("error")));
        }
        if (answer.value("value").toBool()) {
            return;
        }
        if (TimeLeftMs() < kPollMs) {
            throw neverTrue();
        }
        Pause(kPollMs);
    }
}

// CodeForm.js tells whether the code is an expression or statements. An expression is put in
// parentheses so that its value is returned; statements become a body, which has to return a value
// itself. So document.title becomes () => (document.title), with line breaks around the code to
// keep a // comment at its end from hiding the closing bracket.
QString PagePreparation::UserFunction(const char* option, const std::string& code, Form form) {
    const QString text = QString::fromStdString(code);
    const QVariantMap answer =
        RunInProgram(PreparationScript("CodeForm.js"),
                     QJsonObject{{"code", text}, {"async", form == Form::Async}});
    if (answer.contains("error")) {
        throw Failure(std::string(option) + " is not valid JavaScript (" +
                      Text(answer.value("error")) + ")");
    }
    const QString async = form == Form::Async ? "async " : "";
    if (answer.value("form").toString() == "expression") {
        return async + "() => (\n" + text + "\n)";
    }
    return async + "() => {\n" + text + "\n}";
}

void PagePreparation::HideElements() {
    if (arguments_.hide.empty()) {
        return;
    }
    QJsonArray selectors;
    for (const std::string& selector : arguments_.hide) {
        selectors.append(QString::fromStdString(selector));
    }
    // All selectors go in one call, so the answer has to name the one that failed.
    const QVariantMap answer = RunInProgram(PreparationScript("HideElements.js"), selectors);
    if (answer.contains("error")) {
        throw Failure("--hide " + Text(answer.value("selector")) + " is not a valid selector (" +
                      Text(answer.value("error")) + ")");
    }
}

// A deadline that comes first shortens the wait without an error.
void PagePreparation::Wait() {
    Pause(std::llround(arguments_.waitSeconds * 1000));
}

QRect PagePreparation::ElementArea(const QSize& document) {
    const std::string& selector = arguments_.selector;
    const QVariantMap box =
        RunInProgram(PreparationScript("ElementBox.js"), QString::fromStdString(selector));
    if (box.value("missing").toBool()) {
        throw Failure("no element matches " + selector);
    }
    // Tested before the padding is added, which would give an element without size an area: 0 x 0
    // with a padding of 5 would become a 10 x 10 picture.
    if (box.value("empty").toBool()) {
        std::ostringstream text;
        text << "the element " << selector << " matches has an empty box ("
             << box.value("width").toDouble() << " x " << box.value("height").toDouble()
             << " pixels)";
        throw Failure(text.str());
    }
    const int padding = arguments_.padding;
    // A QRect made of two corners includes both, hence the - 1. With left 10, right 110 and
    // padding 5 it spans 5 to 114, which is 110 pixels: the 100 of the box and 5 on each side.
    const QRect area(
        QPoint(box.value("left").toInt() - padding, box.value("top").toInt() - padding),
        QPoint(box.value("right").toInt() + padding - 1,
               box.value("bottom").toInt() + padding - 1));
    // Padding may reach past the page's edge, where there is nothing to draw: a left of -2 is cut
    // to 0.
    const QRect kept = area.intersected(QRect(QPoint(0, 0), document));
    if (kept.isEmpty()) {
        throw Failure("the element " + selector + " matches lies outside the page");
    }
    return kept;
}

// An answer that is not a map becomes an empty one, which RunJavascript takes as settled and
// WaitForExpression as not yet true.
QVariantMap PagePreparation::RunInPage(const QString& script, const QJsonValue& argument) {
    return browser::PageScript(web_.Page(), browser::PageScript::World::Page, deadline_)
        .Run(script, argument)
        .toMap();
}

// expired is called only on a timeout, so its message is built only when needed. Other script
// errors go on to Prepare, which turns them into capture errors.
QVariantMap PagePreparation::Poll(const QString& script, const QJsonValue& argument,
                                  const std::function<capture::CaptureError()>& expired) {
    try {
        return RunInPage(script, argument);
    } catch (const browser::PageScriptError& error) {
        // The time left ran out while the page was being asked again: what was waited for did
        // not come in time, which is what the user is told.
        if (error.kind() == browser::PageScriptError::Kind::OutOfTime) {
            throw expired();
        }
        throw;
    }
}

QVariantMap PagePreparation::RunInProgram(const QString& script, const QJsonValue& argument) {
    return browser::PageScript(web_.Page(), browser::PageScript::World::Program, deadline_)
        .Run(script, argument)
        .toMap();
}

qint64 PagePreparation::TimeLeftMs() const {
    // remainingTime gives -1 for a deadline that never comes, which the waits would take for no
    // time left.
    return deadline_.isForever() ? std::numeric_limits<qint64>::max() : deadline_.remainingTime();
}

// With 40 ms left, a pause of 100 takes 40; past the deadline it takes 0. The clamp keeps a long
// pause within the timer's int. User input is held back while the loop turns, but timers, network
// and page events are handled.
void PagePreparation::Pause(qint64 ms) {
    QEventLoop loop;
    QTimer::singleShot(
        int(std::clamp<qint64>(std::min(ms, TimeLeftMs()), 0, std::numeric_limits<int>::max())),
        Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orbisk::cli
