#include "devtools/PipeTransport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "devtools/DevToolsError.h"
#include "devtools/PipePeer.h"

namespace orbisk::devtools {
namespace {

using namespace std::chrono_literals;
using Kind = DevToolsError::Kind;

// What one Receive gives: a message, or the kind of the error it throws.
struct Outcome {
    Outcome(const char* text) : message(text) {}
    Outcome(std::string text) : message(std::move(text)) {}
    Outcome(Kind kind) : error(kind) {}

    std::string message;
    std::optional<Kind> error;
};

struct FramingCase {
    const char* name;
    size_t maxMessageBytes;
    // The peer writes each chunk in turn; after each one, the transport gives exactly what is
    // listed for it, and then has nothing more.
    std::vector<std::pair<std::string, std::vector<Outcome>>> chunks;
    bool peerCloses = false;  // after the last chunk; the transport then ends with BrowserEnded
};

const FramingCase kFramingCases[] = {
    {"one message in one write", 1024, {{Nul(R"({"id":1})"), {R"({"id":1})"}}}},
    {"several messages in one read",
     1024,
     {{Nul("first") + Nul("second") + Nul("third"), {"first", "second", "third"}}}},
    {"a message split over reads",
     1024,
     {{R"({"method":)", {}},
      {R"("Page.loadEventFired")", {}},
      {Nul("}"), {R"({"method":"Page.loadEventFired"})"}}}},
    {"a message and the start of the next",
     1024,
     {{Nul("one") + "tw", {"one"}}, {Nul("o"), {"two"}}}},
    {"an empty message", 1024, {{Nul("") + Nul("after"), {"", "after"}}}},
    {"exactly the limit", 8, {{Nul("12345678"), {"12345678"}}}},
    {"over the limit, then one that fits",
     8,
     {{Nul("123456789") + Nul("fits"), {Kind::MessageTooLarge, "fits"}}}},
    {"over the limit across reads, the rest skipped",
     8,
     {{"1234567890", {Kind::MessageTooLarge}},
      {"abcdefghij", {}},
      {Nul("klm") + Nul("fits"), {"fits"}}}},
    {"the pipe closes: whole messages first, a half one lost",
     1024,
     {{Nul("whole") + "half", {"whole"}}},
     true},
};

void PrintTo(const FramingCase& c, std::ostream* out) {
    *out << c.name;
}

class PipeTransportFraming : public testing::TestWithParam<FramingCase> {};

TEST_P(PipeTransportFraming, GivesTheMessagesAsTheyComplete) {
    const FramingCase& c = GetParam();
    PipePeer peer(c.maxMessageBytes);
    for (size_t i = 0; i < c.chunks.size(); ++i) {
        const auto& [bytes, outcomes] = c.chunks[i];
        SCOPED_TRACE("after chunk " + std::to_string(i));
        peer.Write(bytes);
        for (const Outcome& expected : outcomes) {
            if (expected.error) {
                EXPECT_EQ(ErrorKindOf([&] { peer.transport->Receive(Deadline::In(10s)); }),
                          *expected.error);
            } else {
                EXPECT_EQ(peer.transport->Receive(Deadline::In(10s)), expected.message);
            }
        }
        if (i + 1 < c.chunks.size() || !c.peerCloses) {
            EXPECT_EQ(ErrorKindOf([&] { peer.transport->Receive(Deadline::In(0ms)); }),
                      Kind::Timeout);
        }
    }
    if (c.peerCloses) {
        peer.writes.Reset();
        EXPECT_EQ(ErrorKindOf([&] { peer.transport->Receive(Deadline::In(10s)); }),
                  Kind::BrowserEnded);
        EXPECT_EQ(ErrorKindOf([&] { peer.transport->Receive(Deadline::In(10s)); }),
                  Kind::BrowserEnded)
            << "stays ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PipeTransportFraming, testing::ValuesIn(kFramingCases),
                         [](const testing::TestParamInfo<FramingCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Screenshots arrive in many reads, far larger than the first buffer.
TEST(PipeTransport, ReceivesAMessageMuchLargerThanThePipe) {
    PipePeer peer;
    std::string large(5 << 20, 'a');
    for (size_t i = 0; i < large.size(); i += 4099)
        large[i] = static_cast<char>('a' + i % 26);
    std::thread writer([&] { peer.Write(Nul(large) + Nul("next")); });
    EXPECT_EQ(peer.transport->Receive(Deadline::In(60s)), large);
    EXPECT_EQ(peer.transport->Receive(Deadline::In(60s)), "next");
    writer.join();
}

// The pipe takes a large message in many partial writes while the peer reads it.
TEST(PipeTransport, SendsAMessageLargerThanThePipeInPartialWrites) {
    PipePeer peer;
    const std::string large(3 << 20, 'q');
    std::string received;
    std::thread reader([&] { received = peer.ReadUntilNul(2); });
    peer.transport->Send(large, Deadline::In(60s));
    peer.transport->Send("small", Deadline::In(60s));
    reader.join();
    EXPECT_EQ(received, Nul(large) + Nul("small"));
}

// A peer that does not read holds a message half sent: the rest would be read as the start of
// the next one, so nothing more is sent.
TEST(PipeTransport, AMessageCutShortByTheDeadlineEndsSending) {
    PipePeer peer;
    EXPECT_EQ(
        ErrorKindOf([&] { peer.transport->Send(std::string(4 << 20, 'x'), Deadline::In(100ms)); }),
        Kind::Timeout);
    EXPECT_EQ(ErrorKindOf([&] { peer.transport->Send("{}", Deadline::In(1s)); }),
              Kind::BrowserEnded);
}

// Writing to a peer that has gone raises SIGPIPE, whose default would end the whole program.
TEST(PipeTransport, APeerThatStoppedReadingIsBrowserEndedNotSigpipe) {
    PipePeer peer;
    peer.reads.Reset();
    sigset_t maskBefore;
    pthread_sigmask(SIG_BLOCK, nullptr, &maskBefore);
    try {
        peer.transport->Send("{}", Deadline::In(10s));
        ADD_FAILURE() << "sent to nobody";
    } catch (const DevToolsError& error) {
        EXPECT_EQ(error.kind(), Kind::BrowserEnded);
        EXPECT_EQ(error.SystemError(), EPIPE);
        EXPECT_NE(std::string(error.what()).find("pipe"), std::string::npos) << error.what();
    }
    sigset_t pending, maskAfter;
    sigpending(&pending);
    pthread_sigmask(SIG_BLOCK, nullptr, &maskAfter);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "the SIGPIPE is left for someone else";
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE));
}

}  // namespace
}  // namespace orbisk::devtools
