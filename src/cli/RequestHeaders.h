#pragma once

#include <QWebEngineUrlRequestInterceptor>
#include <vector>

#include "cli/core/LoginScope.h"
#include "cli/core/RequestHeader.h"

namespace orbisk::cli {

// Adds the headers of --header to the requests of one page's own site (its scheme, host and
// port, as the login is given), and to no other: a third party's images, frames and scripts,
// and a redirect to another site, never see them.
class RequestHeaders : public QWebEngineUrlRequestInterceptor {
public:
    RequestHeaders(const std::vector<RequestHeader>& headers, const AddressParts& page,
                   QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    std::vector<std::pair<QByteArray, QByteArray>> headers_;
    LoginScope site_;
};

}  // namespace orbisk::cli
