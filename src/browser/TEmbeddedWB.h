#pragma once

#include <QString>
#include <QWidget>

#include "PageRules.h"

class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The browser control of a browser window: the engine's view behind the operations, properties and
// events the program uses. Engine errors from GoBack, GoForward and Stop never surface.
class TEmbeddedWB : public QWidget {
    Q_OBJECT
public:
    // Command values of CommandStateChange.
    static constexpr int CSC_NAVIGATEFORWARD = 1;
    static constexpr int CSC_NAVIGATEBACK = 2;

    TEmbeddedWB(QWebEngineProfile* profile, const QString& homePage, QWidget* parent = nullptr);

    // Opens an address as typed: a URL, a host name, or a local path (relative paths count from
    // the current folder).
    void Navigate(const QString& address);
    void GoHome();
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();

    QString LocationName() const;
    QString LocationURL() const;
    bool Busy() const { return busy_; }
    // Whether the control holds a document, the blank page included.
    bool Document() const;

    QWebEngineView* View() const { return view_; }
    QWebEnginePage* Page() const;

    static QString BlankPage() {
        return QString::fromUtf8(orbisk::browser::kBlankPage.data(),
                                 static_cast<qsizetype>(orbisk::browser::kBlankPage.size()));
    }

signals:
    void TitleChange(const QString& text);
    void NavigateComplete2(const QString& url);
    void StatusTextChange(const QString& text);
    void CommandStateChange(int command, bool enable);
    void DocumentComplete(const QString& url);
    // The page asks for a new window. A handler that sets *cancel and hands back the control of a
    // window of its own in *ppDisp gets the page loaded there; the engine opens none itself.
    void NewWindow3(TEmbeddedWB** ppDisp, bool* cancel, const QString& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectPageEvents();
    void ReportCommandStates();
    void HandleNewWindowRequest(QWebEngineNewWindowRequest& request);
    void HandleDownload(QWebEngineDownloadRequest* download);
    void FollowDownload(QWebEngineDownloadRequest* download);
    void OfferReloadAfterCrash();
    void WatchForBlockedKeys(QObject* object);

    QWebEngineView* view_;
    QString homePage_;
    bool busy_ = false;
    bool backEnabled_ = false;
    bool forwardEnabled_ = false;
};
