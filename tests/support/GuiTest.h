#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace orbisk::test {

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Handles the next modal dialog of the given type as soon as it opens: the handler reads and
// fills it, then closes it. Until then it polls, so the code under test may open the dialog from
// inside a nested event loop.
template <typename Dialog>
void WhenDialogOpens(std::function<void(Dialog*)> handler, int timeoutMs = 15000) {
    auto* timer = new QTimer;
    auto* elapsed = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, handler, timeoutMs] {
        *elapsed += 20;
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && *elapsed < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        if (dialog)
            handler(dialog);
    });
    timer->start(20);
}

}  // namespace orbisk::test
