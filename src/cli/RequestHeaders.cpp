#include "cli/RequestHeaders.h"

#include "cli/PageAddress.h"

namespace orbisk::cli {

RequestHeaders::RequestHeaders(const std::vector<RequestHeader>& headers, const AddressParts& page,
                               QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), site_(page, {}) {
    for (const RequestHeader& header : headers) {
        headers_.emplace_back(QByteArray::fromStdString(header.name),
                              QByteArray::fromStdString(header.value));
    }
}

void RequestHeaders::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!site_.Covers(PageAddress::PartsOf(info.requestUrl()))) {
        return;
    }
    for (const auto& [name, value] : headers_) {
        info.setHttpHeader(name, value);
    }
}

}  // namespace orbisk::cli
