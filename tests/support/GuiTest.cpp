#include "GuiTest.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <list>
#include <string>

namespace orbisk::test {
namespace {

struct DialogWatch {
    const QMetaObject* type;
    std::function<void(QWidget*)> handler;
    int timeoutMs;
    QDeadlineTimer deadline;
    std::source_location where;
    // Owned by the watch; deleted later when the watch ends inside the timer's own signal.
    QTimer* poll;
};

std::list<DialogWatch>& Watches() {
    static std::list<DialogWatch> watches;
    return watches;
}

DialogWatch Take(std::list<DialogWatch>::iterator watch) {
    DialogWatch taken = std::move(*watch);
    Watches().erase(watch);
    taken.poll->stop();
    return taken;
}

void Poll(QTimer* poll) {
    auto& watches = Watches();
    const auto watch = std::find_if(watches.begin(), watches.end(),
                                    [poll](const DialogWatch& w) { return w.poll == poll; });
    if (watch == watches.end())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && watch->type->cast(modal)) {
        DialogWatch taken = Take(watch);
        taken.poll->deleteLater();
        taken.handler(modal);
    } else if (watch->deadline.hasExpired()) {
        DialogWatch taken = Take(watch);
        taken.poll->deleteLater();
        ADD_FAILURE_AT(taken.where.file_name(), static_cast<int>(taken.where.line()))
            << "no " << taken.type->className() << " opened within " << taken.timeoutMs << " ms"
            << (modal ? std::string(", but a ") + modal->metaObject()->className() + " did"
                      : std::string());
        // Another modal dialog would hold the test in its event loop until the test times out.
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    }
}

}  // namespace

void WatchForDialog(const QMetaObject& type, std::function<void(QWidget*)> handler, int timeoutMs,
                    std::source_location where) {
    auto* poll = new QTimer;
    Watches().push_back(
        {&type, std::move(handler), timeoutMs, QDeadlineTimer(timeoutMs), where, poll});
    QObject::connect(poll, &QTimer::timeout, [poll] { Poll(poll); });
    poll->start(20);
}

void EndDialogWatches() {
    while (!Watches().empty()) {
        DialogWatch taken = Take(Watches().begin());
        delete taken.poll;
        ADD_FAILURE_AT(taken.where.file_name(), static_cast<int>(taken.where.line()))
            << "the test ended before the " << taken.type->className() << " it waited for opened";
    }
}

}  // namespace orbisk::test
