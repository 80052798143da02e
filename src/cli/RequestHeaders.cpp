/*
 * Sets a fixed list of headers on requests whose address lies within one site, and keeps them from
 * following a redirected navigation out of it. Both hooks ask Covers: interceptRequest adds the
 * headers, and NavigationRequested stops a redirect that leaves the site.
 */
#include "cli/RequestHeaders.h"

#include <QTimer>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>

#include "cli/PageAddress.h"

namespace orbisk::cli {

// The scope gets no further hosts, so those of --login-host do not receive the headers.
RequestHeaders::RequestHeaders(const std::vector<RequestHeader>& headers, const AddressParts& site,
                               QWebEnginePage* page)
    : QWebEngineUrlRequestInterceptor(page), site_(site, {}), page_(page) {
    for (const RequestHeader& header : headers) {
        headers_.emplace_back(QByteArray::fromStdString(header.name),
                              QByteArray::fromStdString(header.value));
    }
    connect(page, &QWebEnginePage::navigationRequested, this, &RequestHeaders::NavigationRequested);
}

bool RequestHeaders::Covers(const QUrl& url) const {
    return site_.Covers(PageAddress::PartsOf(url));
}

void RequestHeaders::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!Covers(info.requestUrl())) {
        return;
    }
    for (const auto& [name, value] : headers_) {
        info.setHttpHeader(name, value);
    }
}

void RequestHeaders::NavigationRequested(QWebEngineNavigationRequest& request) {
    if (request.navigationType() != QWebEngineNavigationRequest::RedirectNavigation ||
        Covers(request.url())) {
        return;
    }
    request.reject();
    if (request.isMainFrame()) {
        // Told before the new load is queued, so that listeners know of it first. The address is
        // copied, as the request does not outlive this call.
        emit LoadingAfresh();
        // Once the engine is done with the navigation it was in.
        QTimer::singleShot(0, page_, [page = page_, url = request.url()] { page->load(url); });
    }
}

}  // namespace orbisk::cli
