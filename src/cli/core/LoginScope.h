#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/core/AddressParts.h"

namespace orbisk::cli {

// A host that --login-host names: HOST, HOST:PORT, [IPV6] or [IPV6]:PORT.
struct LoginHost {
    std::string host;  // in lower case, an IPv6 address without its brackets
    int port = -1;     // -1 for every port of the host

    // nullopt for text that is not a host with an optional port from 1 to 65535 (an address with
    // a scheme or a path, say).
    static std::optional<LoginHost> Parse(const std::string& text);
};

// Which requests for a login get the one the command line gives: those of the site of the
// address captured (its scheme, host and port) and of the hosts the user names, so that a frame
// or a redirect to another site never hears the password.
class LoginScope {
public:
    LoginScope(AddressParts page, std::vector<LoginHost> named);

    bool Covers(const AddressParts& asking) const;

private:
    AddressParts page_;
    std::vector<LoginHost> named_;
};

}  // namespace orbisk::cli
