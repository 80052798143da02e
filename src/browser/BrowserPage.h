#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QWebEnginePage>

namespace orbisk::browser {

// The engine's page of a browser control. The engine does not wait for a script's promise, so
// the program's own scripts report back through the console: a message that begins with
// kReportPrefix is theirs, goes out as ScriptReported and never reaches the log.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    static constexpr const char* kReportPrefix = "orbisk-report:";

    enum class Dialog { Alert, Confirm, Prompt };
    Q_ENUM(Dialog)

    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    // With nobody to answer them, the page's dialogs are answered at once as a user who wants to
    // see the page would: an alert and a confirmation (leaving the page included) with OK, a
    // request for text with Cancel, since there is no text to give. Each answer goes out as
    // DialogAnswered.
    void AnswerDialogsUnattended() { unattended_ = true; }

    // While the view is taken out of its window and enlarged (to draw the whole page), the
    // page's scripts go on seeing the window's size and hear of no resize. Both raise
    // PageScriptError when the page does not answer. HoldViewport answers whether the page's
    // scripts watch it being scrolled (an intersection observer, a scroll listener or handler):
    // a page that does not loads and reveals nothing when it is scrolled through.
    bool HoldViewport(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    void ReleaseViewport(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Whether the process that ran the page has ended (a crash, no memory left, killed) since
    // the page last began to load: until it loads again, nothing asked of it is answered.
    bool RendererEnded() const { return rendererEnded_; }
    // How many times the page has begun to load a document.
    int LoadsBegun() const { return loadsBegun_; }

signals:
    void ScriptReported(const QString& message);
    void DialogAnswered(orbisk::browser::BrowserPage::Dialog dialog, const QString& message,
                        bool accepted);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;

private:
    bool unattended_ = false;
    bool rendererEnded_ = false;
    int loadsBegun_ = 0;
};

}  // namespace orbisk::browser
