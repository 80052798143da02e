#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devtools/Deadline.h"
#include "devtools/PipeTransport.h"
#include "devtools/ProtocolEvent.h"

namespace orbisk::devtools {

// Commands and events of the DevTools protocol over one transport, shared by every session of
// one browser. Single-threaded and synchronous: a wait reads whatever the browser sends, and
// keeps the replies and events it was not waiting for (another session's included) until they
// are asked for, so that one loop can drive several sessions.
class DevToolsClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    // A page that logs without end while nobody takes its events must not take all memory:
    // past this many queued events the oldest are dropped (and counted).
    static constexpr size_t kDefaultMaxQueuedEvents = 100000;

    using EventFilter = std::function<bool(const nlohmann::json& params)>;

    explicit DevToolsClient(PipeTransport& transport,
                            size_t maxQueuedEvents = kDefaultMaxQueuedEvents);

    // Sends the command and waits for its reply; gives its result. Throws DevToolsError:
    // Protocol with the browser's code and message when the reply is an error, Timeout,
    // BrowserEnded, MessageTooLarge, Malformed; after any of these but Protocol a reply that
    // still comes is thrown away.
    nlohmann::json Command(const std::string& method,
                           const nlohmann::json& params = nlohmann::json::object(),
                           const std::string& sessionId = {},
                           Deadline deadline = Deadline::In(kDefaultTimeout));

    // The two halves of Command, for commands that are to run side by side.
    int Send(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
             const std::string& sessionId = {}, Deadline deadline = Deadline::In(kDefaultTimeout));
    nlohmann::json WaitForReply(int id, Deadline deadline = Deadline::In(kDefaultTimeout));

    // The first event named method for sessionId whose params accepts takes (any, without it),
    // queued or still to come; it leaves the queue. Throws DevToolsError (Timeout, ...).
    ProtocolEvent WaitForEvent(const std::string& method, const std::string& sessionId,
                               const EventFilter& accepts = {},
                               Deadline deadline = Deadline::In(kDefaultTimeout));

    // The queued events for sessionId, oldest first; they leave the queue.
    std::vector<ProtocolEvent> DrainEvents(const std::string& sessionId);

    // Events dropped because the queue was full.
    size_t DroppedEvents() const { return droppedEvents_; }

private:
    // Reads one message and files it; true when it was an event (then last in the queue).
    bool ReadMessage(Deadline deadline);
    void FileReply(int id, nlohmann::json reply);
    void QueueEvent(ProtocolEvent event);

    PipeTransport& transport_;
    size_t maxQueuedEvents_;
    int nextId_ = 1;
    std::map<int, std::string> awaited_;  // sent and not yet replied to: id -> method
    std::map<int, nlohmann::json> replies_;
    std::deque<ProtocolEvent> events_;
    size_t droppedEvents_ = 0;
};

}  // namespace orbisk::devtools
