#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devtools/Deadline.h"
#include "devtools/UniqueFd.h"

namespace orbisk::devtools {

// The DevTools protocol's framing over a pair of pipes: each message is one JSON text followed
// by a NUL byte. Both ends are non-blocking, so that every wait has a deadline. A message longer
// than the limit is refused before it is held in memory, and the rest of it is skipped, so that
// the messages after it still arrive.
class PipeTransport {
public:
    // A whole page's band as a base64 PNG runs to hundreds of megabytes.
    static constexpr size_t kDefaultMaxMessageBytes = size_t{512} << 20;

    // readEnd: where the peer's messages come from; writeEnd: where ours go. peerEnded, when
    // given, turns readable once the peer has ended (the browser's pidfd): its end of the pipe
    // may outlive it in a process it started.
    PipeTransport(UniqueFd readEnd, UniqueFd writeEnd,
                  size_t maxMessageBytes = kDefaultMaxMessageBytes, int peerEnded = -1);
    ~PipeTransport();
    PipeTransport(const PipeTransport&) = delete;
    PipeTransport& operator=(const PipeTransport&) = delete;

    // Writes message and its NUL. Throws DevToolsError: BrowserEnded when the peer no longer
    // reads, Timeout when it has not taken the whole message by the deadline.
    void Send(std::string_view message, Deadline deadline);

    // The next message, without its NUL. Throws DevToolsError: BrowserEnded once the pipe has
    // closed and every whole message before that was taken, Timeout, MessageTooLarge.
    std::string Receive(Deadline deadline);

    // Closes the way to the peer, which then sees the end of its input.
    void CloseWriteEnd() { writeEnd_.Reset(); }

    size_t MaxMessageBytes() const { return maxMessageBytes_; }

private:
    std::optional<std::string> TakeBufferedMessage();
    void WaitUntilReadable(Deadline deadline);
    void ReadAvailable();
    void MakeRoomToRead();
    void Consume(size_t bytes);
    // messageStarted: part of the message went out before data.
    void WriteAll(const char* data, size_t size, Deadline deadline, bool messageStarted);

    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    size_t maxMessageBytes_;
    int peerEnded_;

    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t size_ = 0;
    size_t scanned_ = 0;     // bytes of buffer_ known to hold no NUL
    bool skipping_ = false;  // the rest of a refused message is being thrown away
    bool readEnded_ = false;
    bool writeCutShort_ = false;
};

}  // namespace orbisk::devtools
