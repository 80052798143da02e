#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace orbisk::devtools {

// A message the browser sent on its own ("Page.loadEventFired"), for a session or for the
// browser as a whole (an empty sessionId).
struct ProtocolEvent {
    std::string method;
    std::string sessionId;
    nlohmann::json params;
};

}  // namespace orbisk::devtools
