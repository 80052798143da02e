#pragma once

#include <QUrl>
#include <string>

#include "cli/core/AddressParts.h"

namespace orbisk::cli {

// An address of the command line or of a batch's list, read once as the engine reads what is
// typed (a web address, a host name, a local path from the current folder), so that the page
// loaded and the address shown in messages, reports and the record are the same.
class PageAddress {
public:
    explicit PageAddress(const std::string& typed);

    const QUrl& Url() const { return url_; }
    // As typed, or without its password when it carries one, so that nothing shows it.
    const std::string& Shown() const { return shown_; }
    // Why the address is not a page to capture (AddressParts::Refusal); empty when it may be
    // loaded.
    std::string Refusal() const;
    AddressParts Parts() const { return PartsOf(url_); }

    static AddressParts PartsOf(const QUrl& url);

private:
    QUrl url_;
    std::string shown_;
};

}  // namespace orbisk::cli
