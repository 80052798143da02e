#include "cli/PageAddress.h"

#include <QDir>

namespace orbisk::cli {

PageAddress::PageAddress(const std::string& typed)
    : url_(QUrl::fromUserInput(QString::fromStdString(typed), QDir::currentPath())),
      // Shown as typed otherwise: the record of earlier batches holds addresses so.
      shown_(url_.password().isEmpty() ? typed
                                       : url_.toString(QUrl::RemovePassword).toStdString()) {}

std::string PageAddress::Refusal() const {
    return Parts().Refusal(shown_);
}

AddressParts PageAddress::PartsOf(const QUrl& url) {
    return {url.isValid(), url.scheme().toStdString(), url.host().toStdString(), url.port(),
            url.path(QUrl::FullyDecoded).contains(QChar(0))};
}

}  // namespace orbisk::cli
