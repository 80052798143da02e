#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devtools/DevToolsClient.h"

namespace orbisk::devtools {

// One page in a browser context of its own (its own cookies, storage and cache), attached in
// flat mode: every command and event of the page carries its sessionId over the client that is
// shared with the browser's other sessions. The context, and the page with it, is disposed of
// when the session goes.
class PageSession {
public:
    // Makes the context and an about:blank page in it, and attaches to the page. Throws
    // DevToolsError.
    static PageSession Open(DevToolsClient& client,
                            Deadline deadline = Deadline::In(DevToolsClient::kDefaultTimeout));
    ~PageSession();
    PageSession(PageSession&& other) noexcept;
    PageSession& operator=(PageSession&& other) = delete;
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    nlohmann::json Command(const std::string& method,
                           const nlohmann::json& params = nlohmann::json::object(),
                           Deadline deadline = Deadline::In(DevToolsClient::kDefaultTimeout));
    int Send(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
             Deadline deadline = Deadline::In(DevToolsClient::kDefaultTimeout));
    nlohmann::json WaitForReply(int id,
                                Deadline deadline = Deadline::In(DevToolsClient::kDefaultTimeout));
    ProtocolEvent WaitForEvent(const std::string& method,
                               const DevToolsClient::EventFilter& accepts = {},
                               Deadline deadline = Deadline::In(DevToolsClient::kDefaultTimeout));
    std::vector<ProtocolEvent> DrainEvents();

    const std::string& SessionId() const { return sessionId_; }
    const std::string& TargetId() const { return targetId_; }
    const std::string& BrowserContextId() const { return browserContextId_; }

private:
    explicit PageSession(DevToolsClient& client) : client_(&client) {}

    DevToolsClient* client_;
    std::string browserContextId_;
    std::string targetId_;
    std::string sessionId_;
};

}  // namespace orbisk::devtools
