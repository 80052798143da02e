#include "PageAddress.h"

#include <QDir>

#include "capture/core/AddressParts.h"

namespace orbisk::capture {

namespace {

AddressParts PartsOf(const QUrl& url) {
    return {url.isValid(), url.scheme().toStdString(), url.host().toStdString(), url.port()};
}

}  // namespace

PageAddress::PageAddress(const std::string& typed)
    : url_(QUrl::fromUserInput(QString::fromStdString(typed), QDir::currentPath())),
      // Shown as typed otherwise: the record of earlier batches holds addresses so.
      shown_(url_.password().isEmpty() ? typed
                                       : url_.toString(QUrl::RemovePassword).toStdString()) {}

std::string PageAddress::Refusal() const {
    return PartsOf(url_).Refusal(shown_);
}

}  // namespace orbisk::capture
