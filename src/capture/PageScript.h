#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace orbisk::capture {

// Runs scripts in a page, in a world of the program's own (the page's scripts cannot see or change
// its variables, while the document is shared), and waits for them on a nested event loop that
// holds back the user's input. Every wait is bounded: a page that stops answering, or that goes
// away, raises std::runtime_error with the user's message.
class PageScript {
public:
    explicit PageScript(QWebEnginePage* page) : page_(page) {}

    QVariant Run(const QString& script, int timeoutMs = 15000);
    // Runs condition (a script giving true or false) until it gives true.
    void WaitUntil(const QString& condition, int timeoutMs = 15000);
    // Lets the event loop run for the given time, user input held back.
    static void Pause(int ms);

private:
    QPointer<QWebEnginePage> page_;
};

}  // namespace orbisk::capture
