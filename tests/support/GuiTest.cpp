#include "GuiTest.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <list>
#include <string>

namespace orbisk::test {
namespace {

// How often the open modal dialog is looked at: far quicker than a user, slow enough to cost
// nothing.
constexpr int kPollMs = 20;

struct DialogWatch {
    int id;
    const QMetaObject* type;
    std::function<void(QWidget*)> handler;
    bool lasting;  // a DialogAnswerer's, until it ends; else one dialog within timeoutMs
    int timeoutMs;
    QDeadlineTimer deadline;
    std::source_location where;
};

std::list<DialogWatch>& Watches() {
    static std::list<DialogWatch> watches;
    return watches;
}

QTimer& PollTimer();

void Watch(DialogWatch watch) {
    static int lastId = 0;
    watch.id = ++lastId;
    Watches().push_back(std::move(watch));
    if (!PollTimer().isActive())
        PollTimer().start(kPollMs);
}

std::list<DialogWatch>::iterator Find(QWidget* modal, bool lasting) {
    return std::find_if(Watches().begin(), Watches().end(), [&](const DialogWatch& w) {
        return w.lasting == lasting && w.type->cast(modal);
    });
}

void FailExpiredWatches(QWidget* modal) {
    auto& watches = Watches();
    for (auto watch = watches.begin(); watch != watches.end();) {
        if (watch->lasting || !watch->deadline.hasExpired()) {
            ++watch;
            continue;
        }
        ADD_FAILURE_AT(watch->where.file_name(), static_cast<int>(watch->where.line()))
            << "no " << watch->type->className() << " opened within " << watch->timeoutMs << " ms"
            << (modal ? std::string(", but a ") + modal->metaObject()->className() + " did"
                      : std::string());
        watch = watches.erase(watch);
        // Another modal dialog would hold the test in its event loop until the test times out.
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    }
}

void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        // The handler may start or end watches: it runs from a copy, once its watch is settled.
        if (auto once = Find(modal, false); once != Watches().end()) {
            const auto handler = std::move(once->handler);
            Watches().erase(once);
            handler(modal);
            return;
        }
        if (auto lasting = Find(modal, true); lasting != Watches().end()) {
            const auto handler = lasting->handler;
            handler(modal);
            // A dialog the answerer leaves open must not keep a watch for one from its time limit.
            modal = QApplication::activeModalWidget();
        }
    }
    FailExpiredWatches(modal);
    if (Watches().empty())
        PollTimer().stop();
}

QTimer& PollTimer() {
    static QTimer* timer = [] {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [] { Poll(); });
        return poll;
    }();
    return *timer;
}

}  // namespace

void WatchForDialog(const QMetaObject& type, std::function<void(QWidget*)> handler, int timeoutMs,
                    std::source_location where) {
    Watch({0, &type, std::move(handler), false, timeoutMs, QDeadlineTimer(timeoutMs), where});
}

DialogAnswerer::DialogAnswerer(std::function<void(QWidget*)> handler) {
    Watch({0, &QWidget::staticMetaObject, std::move(handler), true, 0, QDeadlineTimer::Forever,
           std::source_location::current()});
    id_ = Watches().back().id;
}

DialogAnswerer::~DialogAnswerer() {
    Watches().remove_if([this](const DialogWatch& w) { return w.id == id_; });
}

void EndDialogWatches() {
    auto& watches = Watches();
    for (auto watch = watches.begin(); watch != watches.end();) {
        if (watch->lasting) {
            ++watch;
            continue;
        }
        ADD_FAILURE_AT(watch->where.file_name(), static_cast<int>(watch->where.line()))
            << "the test ended before the " << watch->type->className() << " it waited for opened";
        watch = watches.erase(watch);
    }
}

}  // namespace orbisk::test
