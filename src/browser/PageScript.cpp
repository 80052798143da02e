#include "browser/PageScript.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <QWebEngineScript>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace orbisk::browser {

namespace {

// What a script gives back; shared with the engine's callback or the page's report, either of
// which may come after the wait has given up.
struct ScriptAnswer {
    std::optional<QVariant> value;
    QPointer<QEventLoop> loop;

    void Give(const QVariant& answer) {
        value = answer;
        if (loop) {
            loop->quit();
        }
    }
};

// A JSON value as script text; QJsonDocument only writes arrays and objects, so the value is
// written as the one element of an array and the brackets are dropped.
QString JsonText(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The line break keeps a comment at the end of the function's text from hiding the call.
QString CallText(const QString& function, const QJsonValue& argument) {
    return "(" + function + "\n)(" + JsonText(argument) + ")";
}

QVariant ReportedValue(const QString& json) {
    return QJsonDocument::fromJson(json.toUtf8()).array().at(0).toVariant();
}

// Runs the event loop, user input held back unless the user may stop the wait, until the answer
// comes, the time runs out, the page goes away, its renderer ends, it begins to load another
// document (whose scripts never answer for this one's) or the wait is stopped.
void WaitForAnswer(ScriptAnswer& answer, BrowserPage* page, int timeoutMs, const ScriptStop* stop) {
    if (answer.value || page->RendererEnded() || (stop && stop->Stopped())) {
        return;
    }
    QEventLoop loop;
    answer.loop = &loop;
    QTimer::singleShot(std::max(timeoutMs, 0), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    QObject::connect(page, &QWebEnginePage::loadStarted, &loop, &QEventLoop::quit);
    if (stop) {
        QObject::connect(stop, &ScriptStop::StopRequested, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace

const QString& PageScript::Resource(const QString& path) {
    static QHash<QString, QString> loaded;
    auto found = loaded.find(path);
    if (found == loaded.end()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::logic_error("missing script resource " + path.toStdString());
        }
        found = loaded.insert(path, QString::fromUtf8(file.readAll()));
    }
    return *found;
}

BrowserPage* PageScript::LivePage() const {
    if (!page_) {
        throw PageScriptError(PageScriptError::Kind::PageClosed, "the page was closed");
    }
    if (page_->RendererEnded()) {
        throw PageScriptError(PageScriptError::Kind::RendererEnded,
                              "the page's renderer process ended");
    }
    if (stop_ && stop_->Stopped()) {
        throw PageScriptError(PageScriptError::Kind::Stopped, "the wait was stopped");
    }
    return page_;
}

int PageScript::AnswerLimitMs(int timeoutMs) const {
    if (deadline_.isForever()) {
        return std::max(timeoutMs, 0);
    }
    return int(std::max<qint64>(deadline_.remainingTime(), 0));
}

int PageScript::LimitMs(int timeoutMs) const {
    const int limit = std::max(timeoutMs, 0);
    if (deadline_.isForever()) {
        return limit;
    }
    return int(std::clamp<qint64>(deadline_.remainingTime(), 0, limit));
}

void PageScript::Unanswered(PageScriptError::Kind timeKind, const char* what) const {
    LivePage();
    if (deadline_.hasExpired()) {
        throw PageScriptError(PageScriptError::Kind::OutOfTime, "the time for the page ran out");
    }
    throw PageScriptError(timeKind, what);
}

quint32 PageScript::WorldId() const {
    return world_ == World::Page ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
}

QVariant PageScript::Run(const QString& function, const QJsonValue& argument, int timeoutMs) {
    std::optional<QVariant> value = TryRunText(CallText(function, argument), timeoutMs);
    if (!value) {
        Unanswered(PageScriptError::Kind::NoAnswer, "the page did not answer");
    }
    return *value;
}

std::optional<QVariant> PageScript::TryRunText(const QString& script, int timeoutMs) {
    BrowserPage* page = LivePage();
    const int loads = page->LoadsBegun();
    auto answer = std::make_shared<ScriptAnswer>();
    page->runJavaScript(script, WorldId(),
                        [answer](const QVariant& value) { answer->Give(value); });
    WaitForAnswer(*answer, page, AnswerLimitMs(timeoutMs), stop_);
    LivePage();
    if (!answer->value && page->LoadsBegun() != loads) {
        throw PageScriptError(PageScriptError::Kind::Moved, "the page loaded another document");
    }
    return answer->value;
}

void PageScript::Start(const QString& function, const QJsonValue& argument) {
    LivePage()->runJavaScript(CallText(function, argument), WorldId());
}

QVariant PageScript::Await(const QString& function, const QJsonValue& argument, int timeoutMs) {
    bool answered = false;
    const std::optional<QVariant> value = AwaitValue(function, argument, timeoutMs, &answered);
    if (!value && answered) {
        // Scripts that went on running for good after the call was answered keep its promise
        // from settling, and answer nothing more: the page has hung, and is told as such.
        if (!TryRunText("true", kTimeoutMs)) {
            Unanswered(PageScriptError::Kind::NoAnswer, "the page did not answer");
        }
        Unanswered(PageScriptError::Kind::NotSettled,
                   "what the page was waited for did not happen in time");
    }
    if (!value) {
        Unanswered(PageScriptError::Kind::NoAnswer, "the page did not answer");
    }
    return *value;
}

std::optional<QVariant> PageScript::TryAwait(const QString& function, const QJsonValue& argument,
                                             int timeoutMs) {
    bool answered = false;
    return AwaitValue(function, argument, timeoutMs, &answered);
}

std::optional<QVariant> PageScript::AwaitValue(const QString& function, const QJsonValue& argument,
                                               int timeoutMs, bool* answered) {
    BrowserPage* page = LivePage();
    const int loads = page->LoadsBegun();
    // A key of the call's own, so that the late report of a call that gave up is not taken for
    // this one's.
    const QString key =
        BrowserPage::kReportPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + ":";
    auto answer = std::make_shared<ScriptAnswer>();
    QObject listener;
    QObject::connect(page, &BrowserPage::ScriptReported, &listener,
                     [answer, key](const QString& message) {
                         if (message.startsWith(key)) {
                             answer->Give(ReportedValue(message.mid(key.size())));
                         }
                     });
    const QString report =
        CallText(Resource(":/orbisk/browser/Report.js"), QJsonObject{{"key", key}});
    const QDeadlineTimer deadline(LimitMs(timeoutMs));
    *answered =
        TryRunText(report + "(" + CallText(function, argument) + ")", int(deadline.remainingTime()))
            .has_value();
    if (!*answered) {
        return std::nullopt;
    }
    // What is awaited gets its own time from when the page started it.
    WaitForAnswer(*answer, page, LimitMs(timeoutMs), stop_);
    LivePage();
    if (!answer->value && page->LoadsBegun() != loads) {
        throw PageScriptError(PageScriptError::Kind::Moved, "the page loaded another document");
    }
    return answer->value;
}

}  // namespace orbisk::browser
