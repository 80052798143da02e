#pragma once

#include <QDeadlineTimer>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

#include "browser/BrowserPage.h"
#include "browser/PageScriptError.h"
#include "browser/ScriptStop.h"

namespace orbisk::browser {

// Runs the program's scripts in a page, in a world of the program's own (the page's scripts
// cannot see or change its variables, while the document is shared) unless asked to run in the
// page's own world, and waits for them on a
// nested event loop that holds back the user's input. A script is the text of a function
// expression, called with one argument that reaches it as JSON, so that no value is ever written
// into script text. Every wait is bounded: the page's answer by the deadline the helper was made
// with (by the call's own limit without one), what it waits for by the call's own limit and the
// deadline, whichever comes first; a page that does not answer raises
// PageScriptError of that kind, and one that is closed, begins to load another document or
// whose renderer process ends raises at once.
class PageScript {
public:
    static constexpr int kTimeoutMs = 15000;

    // Where a script runs: the program's world, or the page's own, where what it changes is what
    // the page's scripts see.
    enum class World { Program, Page };

    // With a stop, the waits let the user's input through and end when it is stopped.
    explicit PageScript(BrowserPage* page, World world = World::Program,
                        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                        const ScriptStop* stop = nullptr)
        : page_(page), world_(world), deadline_(deadline), stop_(stop) {}

    // The script compiled in as the Qt resource at path, read once for the run.
    static const QString& Resource(const QString& path);

    // Gives back what the function returns.
    QVariant Run(const QString& function, const QJsonValue& argument = {},
                 int timeoutMs = kTimeoutMs);
    // Starts the function without waiting for it.
    void Start(const QString& function, const QJsonValue& argument = {});
    // Gives back the value of the promise the function returns once it is fulfilled; raises
    // NotSettled when that takes longer than timeoutMs.
    QVariant Await(const QString& function, const QJsonValue& argument = {},
                   int timeoutMs = kTimeoutMs);
    // As Await, but nullopt when the time runs out, whether the page did not answer or the
    // promise did not settle; a page closed, moved on or whose renderer ended still raises.
    std::optional<QVariant> TryAwait(const QString& function, const QJsonValue& argument,
                                     int timeoutMs);

private:
    BrowserPage* LivePage() const;
    // How long the page may take to run a script: what is left before the deadline, or the
    // call's own limit without one. A page busy with a very large document is slow, not hung;
    // the deadline is what tells them apart.
    int AnswerLimitMs(int timeoutMs) const;
    // How long what a script waits for may take: the call's limit, cut to what is left before
    // the deadline.
    int LimitMs(int timeoutMs) const;
    // The promise's value; nullopt when the time ran out, answered telling whether the page
    // had started the function by then.
    std::optional<QVariant> AwaitValue(const QString& function, const QJsonValue& argument,
                                       int timeoutMs, bool* answered);
    // Runs the script and waits for its value; nullopt when the time ran out.
    std::optional<QVariant> TryRunText(const QString& script, int timeoutMs);
    // Raises the error of a wait that ended without an answer.
    [[noreturn]] void Unanswered(PageScriptError::Kind timeKind, const char* what) const;

    quint32 WorldId() const;

    QPointer<BrowserPage> page_;
    World world_;
    QDeadlineTimer deadline_;
    QPointer<const ScriptStop> stop_;
};

}  // namespace orbisk::browser
