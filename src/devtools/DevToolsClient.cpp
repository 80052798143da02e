/*
 * Turns one pipe of JSON messages into numbered commands with replies, and a queue of events. Both
 * waits read through ReadMessage, which files a reply under its id or appends an event, so what
 * one wait reads past is there for a later one. awaited_ decides whether a reply is kept: an id
 * enters it once its command is written, and leaves it when the reply is taken or the wait for it
 * fails. An id from Send can therefore be waited for to its end only once.
 */
#include "devtools/DevToolsClient.h"

#include <algorithm>
#include <limits>

#include "devtools/DevToolsError.h"

namespace orbisk::devtools {

namespace {

bool Matches(const ProtocolEvent& event, const std::string& method, const std::string& sessionId,
             const DevToolsClient::EventFilter& accepts) {
    return event.method == method && event.sessionId == sessionId &&
           (!accepts || accepts(event.params));
}

// A missing key and a value of another type both give the fallback; get<std::string>() on a number
// would throw the JSON library's own exception instead of a DevToolsError.
std::string StringOr(const nlohmann::json& object, const char* key, std::string fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

}  // namespace

// At least 1: with a limit of 0 the loop in QueueEvent would pop from an empty queue, and
// WaitForEvent relies on the newest event being kept.
DevToolsClient::DevToolsClient(PipeTransport& transport, size_t maxQueuedEvents)
    : transport_(transport), maxQueuedEvents_(std::max<size_t>(maxQueuedEvents, 1)) {}

nlohmann::json DevToolsClient::Command(const std::string& method, const nlohmann::json& params,
                                       const std::string& sessionId, Deadline deadline) {
    return WaitForReply(Send(method, params, sessionId, deadline), deadline);
}

int DevToolsClient::Send(const std::string& method, const nlohmann::json& params,
                         const std::string& sessionId, Deadline deadline) {
    const int id = nextId_;
    // Wraps by hand, as overflow of a signed int is undefined: 2147483647 is followed by 1.
    nextId_ = nextId_ == std::numeric_limits<int>::max() ? 1 : nextId_ + 1;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", params}};
    if (!sessionId.empty())
        message["sessionId"] = sessionId;
    try {
        transport_.Send(message.dump(), deadline);
    } catch (const DevToolsError& error) {
        // The transport knows only that some message was late; the error is made anew to name the
        // command.
        if (error.kind() == DevToolsError::Kind::Timeout)
            throw DevToolsError::OutOfTime(method);
        throw;
    }
    // Entered only after the whole message is written, so a failed send leaves nothing behind. The
    // reply cannot slip past before this, because replies are read only in a later wait.
    awaited_[id] = method;
    return id;
}

nlohmann::json DevToolsClient::WaitForReply(int id, Deadline deadline) {
    const auto awaited = awaited_.find(id);
    // Copied, because the entry is erased before the errors below are thrown with this name.
    const std::string method = awaited != awaited_.end() ? awaited->second : "a command";
    for (;;) {
        // An earlier wait may have filed the reply already; then it is given without reading, even
        // if the deadline has passed.
        if (auto reply = replies_.find(id); reply != replies_.end()) {
            nlohmann::json message = std::move(reply->second);
            replies_.erase(reply);
            awaited_.erase(id);
            if (const auto error = message.find("error"); error != message.end()) {
                const bool object = error->is_object();
                // When the error is not an object, end() stands for "no code". That case, and a
                // code that is not a whole number, are reported as code 0.
                const auto code = object ? error->find("code") : error->end();
                throw DevToolsError::Refused(
                    method,
                    code != error->end() && code->is_number_integer() ? code->get<int>() : 0,
                    object ? StringOr(*error, "message", "no reason given") : "no reason given");
            }
            const auto result = message.find("result");
            return result != message.end() ? std::move(*result) : nlohmann::json::object();
        }
        // FileReply would throw away a reply to such an id, so without this check the loop would
        // read on until the deadline. It also catches an id whose reply was already taken.
        if (awaited_.find(id) == awaited_.end())
            throw DevToolsError::Malformed("no command was sent with id " + std::to_string(id));
        try {
            ReadMessage(deadline);
        } catch (const DevToolsError& error) {
            // The caller takes the command as failed: its reply, should it still come (it may
            // have been the message refused), is thrown away as no longer awaited.
            awaited_.erase(id);
            if (error.kind() == DevToolsError::Kind::Timeout)
                throw DevToolsError::OutOfTime(method);
            throw;
        }
    }
}

ProtocolEvent DevToolsClient::WaitForEvent(const std::string& method, const std::string& sessionId,
                                           const EventFilter& accepts, Deadline deadline) {
    // Searches from the oldest, so events that match alike are given in the order they came.
    for (auto event = events_.begin(); event != events_.end(); ++event) {
        if (Matches(*event, method, sessionId, accepts)) {
            ProtocolEvent found = std::move(*event);
            events_.erase(event);
            return found;
        }
    }
    for (;;) {
        bool queued = false;
        try {
            queued = ReadMessage(deadline);
        } catch (const DevToolsError& error) {
            if (error.kind() == DevToolsError::Kind::Timeout)
                throw DevToolsError::OutOfTime("with the event " + method);
            throw;
        }
        // The older events were found not to match above or in earlier rounds, so only the one
        // just queued is tested. One that does not match stays queued for other callers.
        if (queued && Matches(events_.back(), method, sessionId, accepts)) {
            ProtocolEvent found = std::move(events_.back());
            events_.pop_back();
            return found;
        }
    }
}

std::vector<ProtocolEvent> DevToolsClient::DrainEvents(const std::string& sessionId) {
    std::vector<ProtocolEvent> drained;
    std::deque<ProtocolEvent> kept;
    // One pass moves each event to the end of one of two queues, which keeps the order of arrival
    // in both.
    for (ProtocolEvent& event : events_)
        (event.sessionId == sessionId ? drained.emplace_back() : kept.emplace_back()) =
            std::move(event);
    events_ = std::move(kept);
    return drained;
}

bool DevToolsClient::ReadMessage(Deadline deadline) {
    // With exceptions off, bad JSON gives a discarded value, which is reported as Malformed below.
    nlohmann::json message = nlohmann::json::parse(transport_.Receive(deadline), nullptr, false);
    if (message.is_discarded())
        throw DevToolsError::Malformed("it is not JSON");
    if (!message.is_object())
        throw DevToolsError::Malformed("it is not a JSON object");
    // The presence of an id is what tells a reply from an event.
    if (const auto id = message.find("id"); id != message.end()) {
        if (!id->is_number_integer())
            throw DevToolsError::Malformed("its id is not a whole number");
        const int number = id->get<int>();
        FileReply(number, std::move(message));
        return false;
    }
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string())
        throw DevToolsError::Malformed("it is neither a reply nor an event");
    const auto params = message.find("params");
    // An event without a sessionId is filed under the empty one, and missing params become an
    // empty object, so that a filter gets an object to look into.
    QueueEvent({method->get<std::string>(), StringOr(message, "sessionId", {}),
                params != message.end() ? std::move(*params) : nlohmann::json::object()});
    return true;
}

void DevToolsClient::FileReply(int id, nlohmann::json reply) {
    // A reply nobody waits for any more (its command ran out of time) is thrown away.
    if (awaited_.count(id) != 0)
        replies_[id] = std::move(reply);
}

void DevToolsClient::QueueEvent(ProtocolEvent event) {
    while (events_.size() >= maxQueuedEvents_) {
        events_.pop_front();
        ++droppedEvents_;
    }
    events_.push_back(std::move(event));
}

}  // namespace orbisk::devtools
