#include "PageAddress.h"

#include <QDir>

namespace orbisk::capture {

PageAddress::PageAddress(const std::string& typed)
    : url_(QUrl::fromUserInput(QString::fromStdString(typed), QDir::currentPath())),
      // Shown as typed otherwise: the record of earlier batches holds addresses so.
      shown_(url_.password().isEmpty() ? typed
                                       : url_.toString(QUrl::RemovePassword).toStdString()) {}

}  // namespace orbisk::capture
