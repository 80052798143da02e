#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

#include "BrowserPage.h"

namespace orbisk::browser {

// Runs the program's scripts in a page, in a world of the program's own (the page's scripts
// cannot see or change its variables, while the document is shared) unless asked to run in the
// page's own world, and waits for them on a
// nested event loop that holds back the user's input. A script is the text of a function
// expression, called with one argument that reaches it as JSON, so that no value is ever written
// into script text. Every wait is bounded: a page that stops answering, or that goes away, raises
// std::runtime_error with the user's message.
class PageScript {
public:
    static constexpr int kTimeoutMs = 15000;

    // Where a script runs: the program's world, or the page's own, where what it changes is what
    // the page's scripts see.
    enum class World { Program, Page };

    explicit PageScript(BrowserPage* page, World world = World::Program)
        : page_(page), world_(world) {}

    // The script compiled in as the Qt resource at path, read once for the run.
    static const QString& Resource(const QString& path);

    // Gives back what the function returns.
    QVariant Run(const QString& function, const QJsonValue& argument = {},
                 int timeoutMs = kTimeoutMs);
    // Starts the function without waiting for it.
    void Start(const QString& function, const QJsonValue& argument = {});
    // Gives back the value of the promise the function returns once it is fulfilled; raises the
    // user's message when that takes longer than timeoutMs.
    QVariant Await(const QString& function, const QJsonValue& argument = {},
                   int timeoutMs = kTimeoutMs);
    // As Await, but nullopt when the time runs out.
    std::optional<QVariant> TryAwait(const QString& function, const QJsonValue& argument,
                                     int timeoutMs);

private:
    BrowserPage* LivePage() const;
    QVariant RunText(const QString& script, int timeoutMs);

    quint32 WorldId() const;

    QPointer<BrowserPage> page_;
    World world_;
};

}  // namespace orbisk::browser
