/*
 * Opens a page in a context of its own by three commands, each using the id the one before it
 * gave, then forwards calls to the shared client with the page's sessionId added. A
 * browserContextId_ that is not empty marks the session as owner of the context, which the
 * destructor disposes of. The client is held by pointer and used in the destructor, so it must
 * outlive the session.
 */
#include "devtools/PageSession.h"

#include <utility>

#include "devtools/DevToolsError.h"

namespace orbisk::devtools {

namespace {

// Disposing of a context closes its pages; a browser that does not manage it in this time is
// not waited for longer when the session is dropped.
constexpr std::chrono::milliseconds kDisposeTimeout{5000};

// A reply without the field gives an error such as "Target.createTarget gave no targetId", so Open
// never goes on with an empty id because a field was missing.
std::string StringField(const nlohmann::json& result, const char* key, const std::string& method) {
    const auto found = result.find(key);
    if (found == result.end() || !found->is_string())
        throw DevToolsError::Malformed(method + " gave no " + key);
    return found->get<std::string>();
}

}  // namespace

PageSession PageSession::Open(DevToolsClient& client, Deadline deadline) {
    // Made before the first command, so that if a later step throws, its destructor disposes of
    // the context already created. All three steps share one deadline.
    PageSession session(client);
    session.browserContextId_ = StringField(
        client.Command("Target.createBrowserContext", {{"disposeOnDetach", true}}, {}, deadline),
        "browserContextId", "Target.createBrowserContext");
    session.targetId_ = StringField(
        client.Command("Target.createTarget",
                       {{"url", "about:blank"}, {"browserContextId", session.browserContextId_}},
                       {}, deadline),
        "targetId", "Target.createTarget");
    session.sessionId_ = StringField(
        client.Command("Target.attachToTarget",
                       {{"targetId", session.targetId_}, {"flatten", true}}, {}, deadline),
        "sessionId", "Target.attachToTarget");
    return session;
}

// Exchanged rather than moved, since a moved-from string may hold anything; the empty context id
// keeps the other's destructor from disposing of the context too.
PageSession::PageSession(PageSession&& other) noexcept
    : client_(other.client_),
      browserContextId_(std::exchange(other.browserContextId_, {})),
      targetId_(std::exchange(other.targetId_, {})),
      sessionId_(std::exchange(other.sessionId_, {})) {}

PageSession::~PageSession() {
    if (browserContextId_.empty())
        return;
    // An exception leaving a destructor would end the program, so a refused or late answer is
    // dropped here as well.
    try {
        client_->Command("Target.disposeBrowserContext", {{"browserContextId", browserContextId_}},
                         {}, Deadline::In(kDisposeTimeout));
    } catch (const DevToolsError&) {
        // The browser ended or no longer knows the context: nothing of it is left to dispose of.
    }
    // Done last, because waiting for the reply above may queue more events of this page. If Open
    // failed before attaching, the id is empty, and draining would take the events that belong to
    // no session.
    if (!sessionId_.empty())
        client_->DrainEvents(sessionId_);
}

nlohmann::json PageSession::Command(const std::string& method, const nlohmann::json& params,
                                    Deadline deadline) {
    return client_->Command(method, params, sessionId_, deadline);
}

int PageSession::Send(const std::string& method, const nlohmann::json& params, Deadline deadline) {
    return client_->Send(method, params, sessionId_, deadline);
}

// Ids are counted by the client across its sessions, so no sessionId is needed to find the reply.
nlohmann::json PageSession::WaitForReply(int id, Deadline deadline) {
    return client_->WaitForReply(id, deadline);
}

ProtocolEvent PageSession::WaitForEvent(const std::string& method,
                                        const DevToolsClient::EventFilter& accepts,
                                        Deadline deadline) {
    return client_->WaitForEvent(method, sessionId_, accepts, deadline);
}

std::vector<ProtocolEvent> PageSession::DrainEvents() {
    return client_->DrainEvents(sessionId_);
}

}  // namespace orbisk::devtools
