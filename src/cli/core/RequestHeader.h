#pragma once

#include <optional>
#include <string>

namespace orbisk::cli {

// A header that --header adds to the requests of the address's own site: `Name: value`.
struct RequestHeader {
    std::string name;
    std::string value;

    // nullopt for text that is no HTTP header: a name that is not a token (empty, spaces,
    // separators), no colon, or a value holding a line break or another control character than a
    // tab. Spaces around the value are dropped, as HTTP does.
    static std::optional<RequestHeader> Parse(const std::string& text);

    // Whether the browser engine refuses to send a request carrying this header, as one only it
    // may set (Host, Content-Length, Transfer-Encoding, Proxy-...): the page would not load.
    bool EngineRefuses() const;
};

}  // namespace orbisk::cli
