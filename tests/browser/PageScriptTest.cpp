// Runs the program's scripts in a real page from the loopback server: arguments reach the page
// as they were, and an answer that comes after its wait gave up is not taken for a later one.

#include "browser/PageScript.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineProfile>
#include <csignal>
#include <functional>
#include <optional>

#include "browser/BrowserView.h"
#include "browser/PageScriptError.h"
#include "support/GuiTest.h"
#include "support/HttpServer.h"

namespace orbisk::browser {
namespace {

using test::WaitFor;

// The argument as the page sees it, written as JSON there, since the engine's own conversion of
// a script's value is not what is under test.
constexpr const char* kEcho = "value => JSON.stringify(value)";
// The argument itself, handed back through a promise that settles after a macrotask.
constexpr const char* kEchoLater = "value => new Promise(r => setTimeout(() => r(value), 0))";

QJsonValue FromJson(const QString& json) {
    return QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().at(0);
}

class PageScriptTest : public testing::Test {
protected:
    void SetUp() override {
        server_.ServeHtml("/page.html",
                          "<!doctype html><html><head><title>Scripts</title></head>"
                          "<body>page</body></html>");
        // Nobody is there to answer the offer to reload a page whose process ended.
        web_ = new BrowserView(&profile_, "about:blank", &window_,
                               BrowserView::Attendance::Unattended);
        window_.resize(400, 300);
        window_.show();
        ASSERT_NO_FATAL_FAILURE(Reload());
    }
    void TearDown() override { delete web_; }

    PageScript Script() { return PageScript(web_->Page()); }

    void Reload() {
        QSignalSpy loaded(web_.data(), &BrowserView::DocumentLoaded);
        web_->Navigate(server_.Url("/page.html"));
        ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0; }, 30000));
    }

    static std::optional<PageScriptError::Kind> Failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const PageScriptError& e) {
            return e.kind();
        }
        return std::nullopt;
    }

    HttpServer server_;
    QWebEngineProfile profile_;
    QWidget window_;
    QPointer<BrowserView> web_;
};

TEST_F(PageScriptTest, ArgumentsArriveAsTheyWereSent) {
    const QJsonValue cases[] = {
        QString("it's \"quoted\" \\ back\\slashed"),
        QString("line\nbreak\r\ttab and \u2028 separator"),
        QString("</script><!-- ${template} `tick` %1 %2"),
        QString("日本語のページ"),
        QJsonObject{{"name", "a'b"}, {"list", QJsonArray{1, "two\n", true}}, {"none", {}}},
        QJsonArray{0.5, -7, "", QJsonObject{{"x\\", "\""}}},
        12345678,
        false,
        QJsonValue(),
    };
    for (const QJsonValue& argument : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{argument}).toJson().toStdString());
        EXPECT_EQ(FromJson(Script().Run(kEcho, argument).toString()), argument);
        EXPECT_EQ(QJsonValue::fromVariant(Script().Await(kEchoLater, argument)), argument);
        // The page sees the very characters: counted there, not only sent back.
        if (argument.isString()) {
            EXPECT_EQ(Script().Run("value => value.length", argument).toInt(),
                      argument.toString().size());
        }
    }
}

// Waits that must see the page answer the call give it this long: far more than the engine's
// round trip on a loaded machine.
constexpr int kAnswerMs = 10000;

TEST_F(PageScriptTest, LateAnswersOfAbandonedWaitsAreIgnored) {
    // Busy far longer than the wait: its answer cannot come in time, however loaded the machine.
    EXPECT_EQ(Failure([&] {
                  Script().Run(
                      "() => { const end = Date.now() + 3000; while (Date.now() < end); "
                      "return 'late'; }",
                      {}, 20);
              }),
              PageScriptError::Kind::NoAnswer);
    EXPECT_EQ(Script().Run("() => 'own'").toString(), "own");

    // The abandoned promise settles only when the next call lets it, before that call's own
    // promise does: its late answer arrives while the next wait runs, whenever the engine took
    // either call.
    EXPECT_FALSE(
        Script()
            .TryAwait("() => new Promise(r => { globalThis.release = () => r('late'); })", {}, 1000)
            .has_value());
    EXPECT_EQ(Script()
                  .Await("() => { globalThis.release(); return new Promise(r => setTimeout(() => "
                         "r('own'), 0)); }",
                         {}, kAnswerMs)
                  .toString(),
              "own");

    EXPECT_EQ(Failure([&] { Script().Await("() => new Promise(() => {})", {}, kAnswerMs); }),
              PageScriptError::Kind::NotSettled);
}

TEST_F(PageScriptTest, AWaitOnAPageThatHangsAfterAnsweringEndsAsUnanswered) {
    // The call is answered, then the page's scripts run for good: the promise cannot settle,
    // and the page answers nothing more until the time it had runs out. The hang begins right
    // after the answer, long before the wait gives up and asks whether the page still answers.
    const char* hangs =
        "() => { setTimeout(() => { for (;;) {} }, 0); return new Promise(() => {}); }";
    PageScript script(web_->Page(), PageScript::World::Program, QDeadlineTimer(2 * kAnswerMs));
    EXPECT_EQ(Failure([&] { script.Await(hangs, {}, kAnswerMs); }),
              PageScriptError::Kind::OutOfTime);
    ::kill(pid_t(web_->Page()->renderProcessPid()), SIGKILL);
}

TEST_F(PageScriptTest, PageClosedDuringAWaitEndsIt) {
    QTimer::singleShot(100, web_, [this] { delete web_; });
    EXPECT_EQ(Failure([&] { Script().Await("() => new Promise(() => {})"); }),
              PageScriptError::Kind::PageClosed);
    EXPECT_EQ(Failure([&] { PageScript(nullptr).Run(kEcho); }), PageScriptError::Kind::PageClosed);
}

// Each wait ends as soon as its answer can no longer come, well before its own limit (a minute
// here), and says why; the page's next script, after a new load, runs again.
TEST_F(PageScriptTest, AWaitEndsWithItsReasonOnceNoAnswerCanCome) {
    constexpr int kMinute = 60000;
    const char* never = "() => new Promise(() => {})";
    const qint64 rendererPid = web_->Page()->renderProcessPid();
    ASSERT_GT(rendererPid, 0);
    QTimer::singleShot(100, web_, [rendererPid] { ::kill(pid_t(rendererPid), SIGKILL); });
    EXPECT_EQ(Failure([&] { Script().Await(never, {}, kMinute); }),
              PageScriptError::Kind::RendererEnded);
    EXPECT_EQ(Failure([&] { Script().Run(kEcho, {}, kMinute); }),
              PageScriptError::Kind::RendererEnded);

    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(Script().Run("() => 'back'").toString(), "back");

    QTimer::singleShot(100, web_, [this] { web_->Navigate(server_.Url("/page.html")); });
    EXPECT_EQ(Failure([&] { Script().Await(never, {}, kMinute); }), PageScriptError::Kind::Moved);

    const PageScript withDeadline(web_->Page(), PageScript::World::Program, QDeadlineTimer(200));
    EXPECT_EQ(Failure([&] { PageScript(withDeadline).Await(never, {}, kMinute); }),
              PageScriptError::Kind::OutOfTime);
}

}  // namespace
}  // namespace orbisk::browser
