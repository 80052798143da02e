#pragma once

#include <QWebEngineUrlRequestInterceptor>
#include <vector>

#include "cli/core/LoginScope.h"
#include "cli/core/RequestHeader.h"

class QWebEngineNavigationRequest;
class QWebEnginePage;

namespace orbisk::cli {

// Adds the headers of --header to the requests of one page's own site (its scheme, host and
// port, as the login is given), and to no other: a third party's images, frames and scripts
// never see them. The engine keeps a request's headers when it follows a redirect: a page that a
// redirect sends to another site is loaded there afresh, without them, and a frame sent away is
// left empty. (A redirect of an image or script is followed by the engine's network side before
// anything here hears of it, and keeps them.)
class RequestHeaders : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // Watches page, which owns the headers.
    RequestHeaders(const std::vector<RequestHeader>& headers, const AddressParts& site,
                   QWebEnginePage* page);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    // The page's load was stopped at a redirect to another site; it is loaded there afresh
    // right after.
    void LoadingAfresh();

private:
    bool Covers(const QUrl& url) const;
    void NavigationRequested(QWebEngineNavigationRequest& request);

    std::vector<std::pair<QByteArray, QByteArray>> headers_;
    LoginScope site_;
    QWebEnginePage* page_;
};

}  // namespace orbisk::cli
