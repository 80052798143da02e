/*
 * Checks how the client matches replies and events to the waits for them, with no browser: the
 * test reads the client's commands from one pipe and writes the answers into another. A test sends
 * a command, takes its id with SentId, answers with that id, and then waits. Answers can be
 * written ahead of the wait because the pipe holds them until the client reads. What a wait reads
 * but does not want is either kept for its own session, thrown away as late, or refused as
 * malformed, and there is a test for each.
 */
#include "devtools/DevToolsClient.h"

#include <gtest/gtest.h>

#include "devtools/DevToolsError.h"
#include "devtools/PipePeer.h"

namespace orbisk::devtools {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Kind = DevToolsError::Kind;

// The test answers as the browser would, through real pipes.
class DevToolsClientTest : public testing::Test {
protected:
    // The id of the command the client sent last, checking what it sent.
    int SentId(const std::string& method, const std::string& sessionId = {}) {
        std::string bytes = peer.ReadUntilNul();
        EXPECT_FALSE(bytes.empty());
        // Takes off the NUL that ends each message on the pipe, which is not part of the JSON.
        bytes.pop_back();
        const json sent = json::parse(bytes);
        EXPECT_EQ(sent.at("method"), method);
        // A command for the browser itself carries no sessionId and is read as "".
        EXPECT_EQ(sent.value("sessionId", ""), sessionId);
        return sent.at("id").get<int>();
    }
    void Answer(const json& message) { peer.Write(Nul(message.dump())); }

    // Declared before the client, which uses the peer's transport until it is destroyed.
    PipePeer peer;
    DevToolsClient client{*peer.transport};
};

TEST_F(DevToolsClientTest, AnErrorReplyIsAProtocolErrorWithItsCodeAndMessage) {
    const int id = client.Send("Nope.nothing");
    // SentId runs while the answer is being built, so the command is read before anything is
    // written back.
    Answer({{"id", SentId("Nope.nothing")},
            {"error", {{"code", -32601}, {"message", "'Nope.nothing' wasn't found"}}}});
    try {
        client.WaitForReply(id, Deadline::In(10s));
        ADD_FAILURE() << "no error";
    } catch (const DevToolsError& error) {
        EXPECT_EQ(error.kind(), Kind::Protocol);
        EXPECT_EQ(error.ProtocolCode(), -32601);
        EXPECT_EQ(error.ProtocolMessage(), "'Nope.nothing' wasn't found");
        // The text names the method, which the reply does not carry as a field: the client has to
        // remember which method the id belongs to.
        EXPECT_EQ(std::string(error.what()),
                  "the browser refused Nope.nothing: 'Nope.nothing' wasn't found (code -32601)");
    }
}

// Several sessions share the pipe: what one wait reads for another session waits for it.
TEST_F(DevToolsClientTest, KeepsRepliesAndEventsForTheirOwnWaits) {
    const int first = client.Send("Runtime.evaluate", {{"expression", "1"}}, "A");
    const int firstSent = SentId("Runtime.evaluate", "A");
    const int second = client.Send("Runtime.evaluate", {{"expression", "2"}}, "B");
    const int secondSent = SentId("Runtime.evaluate", "B");
    // The answers are deliberately out of step with the waits: B is answered before A, with events
    // of both sessions in between.
    Answer({{"method", "Page.loadEventFired"}, {"sessionId", "A"}, {"params", {{"at", 1}}}});
    Answer({{"id", secondSent}, {"sessionId", "B"}, {"result", {{"value", 2}}}});
    Answer({{"method", "Page.loadEventFired"}, {"sessionId", "B"}, {"params", {{"at", 2}}}});
    Answer({{"id", firstSent}, {"sessionId", "A"}, {"result", {{"value", 1}}}});
    Answer({{"method", "Page.frameNavigated"}, {"sessionId", "A"}, {"params", {{"at", 3}}}});

    // This wait reads the first four messages to reach its own reply. B's reply and both load
    // events are put aside on the way.
    EXPECT_EQ(client.WaitForReply(first, Deadline::In(10s)), json({{"value", 1}}));
    // Already read by the wait above, so it comes from what was kept.
    EXPECT_EQ(client.WaitForReply(second, Deadline::In(10s)), json({{"value", 2}}));
    // The load event of A was read earlier and has the same name; the session decides, so "at" is
    // 2 and not 1.
    EXPECT_EQ(client.WaitForEvent("Page.loadEventFired", "B", {}, Deadline::In(10s)).params,
              json({{"at", 2}}));
    // The frame event came after every reply: it is read now, while the load event waits.
    const ProtocolEvent navigated =
        client.WaitForEvent("Page.frameNavigated", "A", {}, Deadline::In(10s));
    EXPECT_EQ(navigated.params, json({{"at", 3}}));
    const std::vector<ProtocolEvent> left = client.DrainEvents("A");
    // A wait removes the event it returns: the frame event is gone, and the load event nobody
    // waited for is left. Draining then empties the queue.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].method, "Page.loadEventFired");
    EXPECT_TRUE(client.DrainEvents("A").empty());
}

TEST_F(DevToolsClientTest, WaitsForTheEventThatTheFilterTakes) {
    Answer({{"method", "Runtime.consoleAPICalled"}, {"params", {{"type", "log"}}}});
    Answer({{"method", "Runtime.consoleAPICalled"}, {"params", {{"type", "error"}}}});
    // Both events have the same name, so the filter looks into the params. It passes over "log",
    // which stays queued.
    const ProtocolEvent error = client.WaitForEvent(
        "Runtime.consoleAPICalled", "",
        [](const json& params) { return params.value("type", "") == "error"; }, Deadline::In(10s));
    EXPECT_EQ(error.params.at("type"), "error");
    // The one left is the "log" event. With the queue drained and nothing more written, the same
    // wait without a filter has to time out.
    ASSERT_EQ(client.DrainEvents("").size(), 1u);
    EXPECT_EQ(ErrorKindOf([&] {
                  client.WaitForEvent("Runtime.consoleAPICalled", "", {}, Deadline::In(0ms));
              }),
              Kind::Timeout);
}

TEST_F(DevToolsClientTest, AReplyAfterItsDeadlineIsThrownAway) {
    const int late = client.Send("Runtime.evaluate");
    const int lateSent = SentId("Runtime.evaluate");
    // A deadline of 0ms has passed before any answer is written, so the command is given up while
    // its id is still open at the browser.
    EXPECT_EQ(ErrorKindOf([&] { client.WaitForReply(late, Deadline::In(0ms)); }), Kind::Timeout);
    Answer({{"id", lateSent}, {"result", {{"late", true}}}});
    const int next = client.Send("Browser.getVersion");
    Answer({{"id", SentId("Browser.getVersion")}, {"result", {{"product", "Test"}}}});
    // The late reply lies first in the pipe. The wait has to read past it without an error and
    // without taking it for its own.
    EXPECT_EQ(client.WaitForReply(next, Deadline::In(10s)), json({{"product", "Test"}}));
}

TEST_F(DevToolsClientTest, AMalformedMessageIsRefusedAndTheNextOneRead) {
    // In turn: no JSON at all, JSON that is not an object, an id that is not a number, neither id
    // nor method, and a method that is not a string.
    for (const char* message :
         {"not json", "[1,2]", R"({"id":"one"})", R"({"params":{}})", R"({"method":7})"}) {
        // A command is open when the bad message arrives, and its wait gets the error, although
        // the message names no command it could belong to.
        const int refused = client.Send("Browser.getVersion");
        SentId("Browser.getVersion");
        peer.Write(Nul(message));
        EXPECT_EQ(ErrorKindOf([&] { client.WaitForReply(refused, Deadline::In(10s)); }),
                  Kind::Malformed)
            << message;
        const int next = client.Send("Browser.getVersion");
        // The reply carries the id of its own command, so a result left from an earlier round
        // could not pass for it.
        Answer({{"id", SentId("Browser.getVersion")}, {"result", {{"n", next}}}});
        EXPECT_EQ(client.WaitForReply(next, Deadline::In(10s)), json({{"n", next}})) << message;
    }
}

TEST(DevToolsClientQueue, DropsTheOldestEventsPastItsLimit) {
    PipePeer peer;
    // Room for two events; the five below overflow it.
    DevToolsClient client(*peer.transport, 2);
    for (int i = 0; i < 5; ++i)
        peer.Write(Nul(json({{"method", "Log.entryAdded"}, {"params", {{"n", i}}}}).dump()));
    // No event has this name, so the wait reads everything already in the pipe into the queue and
    // then times out.
    EXPECT_EQ(ErrorKindOf([&] { client.WaitForEvent("Never.sent", "", {}, Deadline::In(0ms)); }),
              Kind::Timeout);
    const std::vector<ProtocolEvent> kept = client.DrainEvents("");
    ASSERT_EQ(kept.size(), 2u);
    // Of 0 to 4 the newest two stay, in the order they came, and 5 - 2 = 3 are counted as dropped.
    EXPECT_EQ(kept[0].params.at("n"), 3);
    EXPECT_EQ(kept[1].params.at("n"), 4);
    EXPECT_EQ(client.DroppedEvents(), 3u);
}

}  // namespace
}  // namespace orbisk::devtools
