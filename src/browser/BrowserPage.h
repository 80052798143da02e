#pragma once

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

    BrowserPage(QWebEngineProfile* profile, QObject* parent);

signals:
    void ScriptReported(const QString& message);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
};

}  // namespace orbisk::browser
