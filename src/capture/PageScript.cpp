/*
 * Turns the engine's asynchronous script call into a blocking one: Run sends the script and spins
 * a local event loop until the answer, the timeout or the page's destruction ends it. WaitUntil
 * repeats Run with a Pause between tries. Other events are handled during these waits, so the page
 * may be gone when one returns.
 */
#include "PageScript.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>
#include <stdexcept>

namespace orbisk::capture {

namespace {

constexpr int kPollMs = 10;

// What a script's answer brings back; shared with the callback, which may come after the wait
// has given up.
struct ScriptAnswer {
    QVariant value;
    bool done = false;
    QEventLoop* loop = nullptr;
};

[[noreturn]] void PageGone() {
    throw std::runtime_error("キャプチャ中にページが閉じられました。");
}

}  // namespace

QVariant PageScript::Run(const QString& script, int timeoutMs) {
    if (!page_) {
        PageGone();
    }
    auto answer = std::make_shared<ScriptAnswer>();
    QEventLoop loop;
    answer->loop = &loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(page_, &QObject::destroyed, &loop, &QEventLoop::quit);
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [answer](const QVariant& value) {
                             answer->value = value;
                             answer->done = true;
                             // Null once Run has stopped waiting: a late answer must not touch a
                             // loop that no longer exists.
                             if (answer->loop) {
                                 answer->loop->quit();
                             }
                         });
    timeout.start(timeoutMs);
    // Quitting a loop that is not yet running has no effect, so an answer given during the call
    // above must skip exec.
    if (!answer->done) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    answer->loop = nullptr;
    if (!page_) {
        PageGone();
    }
    if (!answer->done) {
        throw std::runtime_error("ページが応答しないためキャプチャできませんでした。");
    }
    return answer->value;
}

void PageScript::WaitUntil(const QString& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!Run(condition, timeoutMs).toBool()) {
        // The limit is checked between runs, and each run has timeoutMs of its own: with 15000, a
        // run begun at 14990 may last until about 29990.
        if (clock.elapsed() > timeoutMs) {
            throw std::runtime_error("ページの描画が終わらないためキャプチャできませんでした。");
        }
        Pause(kPollMs);
    }
}

void PageScript::Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orbisk::capture
