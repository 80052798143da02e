/*
 * Extends the engine's page with a viewport script, a record of renderer crashes and load starts,
 * and its own handling of console messages and script dialogs. The constructor installs the script
 * and the signal handlers that keep the record. Console messages and dialogs arrive through the
 * overridden virtual functions, which either turn them into signals or hand them to the base
 * class.
 */
#include "browser/BrowserPage.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "browser/PageScript.h"

namespace orbisk::browser {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    QWebEngineScript guard;
    guard.setName("orbisk-viewport-guard");
    guard.setSourceCode(PageScript::Resource(":/orbisk/browser/ViewportGuard.js"));
    // The guard has to run before the page's own scripts and share their JavaScript world,
    // otherwise they could read the real window values first or never see its changes. Subframes
    // do not get it.
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setWorldId(QWebEngineScript::MainWorld);
    guard.setRunsOnSubFrames(false);
    scripts().insert(guard);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this] { rendererEnded_ = true; });
    // The engine starts a new process for the next page loaded.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        rendererEnded_ = false;
        ++loadsBegun_;
    });
}

bool BrowserPage::HoldViewport(QDeadlineTimer deadline) {
    // If the script's result has no "watchesScrolling" entry, or is no map at all, the answer is
    // true: the page is then taken to react to scrolling.
    return PageScript(this, PageScript::World::Page, deadline)
        .Run(PageScript::Resource(":/orbisk/browser/HoldViewport.js"))
        .toMap()
        .value("watchesScrolling", true)
        .toBool();
}

void BrowserPage::ReleaseViewport(QDeadlineTimer deadline) {
    PageScript(this, PageScript::World::Page, deadline)
        .Run(PageScript::Resource(":/orbisk/browser/ReleaseViewport.js"));
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString& message, int lineNumber,
                                           const QString& sourceId) {
    if (message.startsWith(QLatin1String(kReportPrefix))) {
        emit ScriptReported(message);
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message) {
    if (!unattended_) {
        QWebEnginePage::javaScriptAlert(securityOrigin, message);
        return;
    }
    // No base call here, since that would open a message box and wait for a click.
    emit DialogAnswered(Dialog::Alert, message, true);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message) {
    if (!unattended_) {
        return QWebEnginePage::javaScriptConfirm(securityOrigin, message);
    }
    emit DialogAnswered(Dialog::Confirm, message, true);
    return true;
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                   const QString& defaultValue, QString* result) {
    if (!unattended_) {
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    }
    // False means Cancel to the page's script, so *result is left untouched.
    emit DialogAnswered(Dialog::Prompt, message, false);
    return false;
}

}  // namespace orbisk::browser
