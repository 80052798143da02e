#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/core/AddressList.h"
#include "cli/core/AddressShard.h"
#include "files/InputError.h"

namespace orbisk::cli {

// The addresses of a list read on a thread of their own, a few ahead of the one who takes them,
// so that a list that is slow to come (a pipe whose writer pauses) never holds up the thread
// that takes them: its timers and pages go on meanwhile. At most readAhead addresses wait to be
// taken, so that a list of any length still takes no memory.
class AddressFeed {
public:
    enum class State { Given, Waiting, Ended };

    // arrived is called on the reading thread when an address, or the end of the list, comes
    // after Take has found none. list must outlive the feed. With a shard, the addresses of other
    // shards are passed over as they are read.
    AddressFeed(AddressList& list, size_t readAhead, std::function<void()> arrived,
                std::optional<AddressShard> shard = std::nullopt);
    // Waits for the reading thread, which ends at once unless it is reading a line: a list still
    // open and silent holds it up.
    ~AddressFeed();
    AddressFeed(const AddressFeed&) = delete;
    AddressFeed& operator=(const AddressFeed&) = delete;

    // Never waits for the list: Given with the next address, Waiting when none has come yet
    // (arrived follows), Ended once every address has been given.
    State Take(std::string& address);

    // The addresses read so far that belong to other shards.
    size_t InOtherShards();

    // Why the list ended before its end (a line too long, a read the system refused); nullopt
    // while it is read and once it has been read to its end.
    std::optional<files::InputError> Failure();

private:
    void Read();

    AddressList& list_;
    const size_t readAhead_;
    const std::function<void()> arrived_;
    const std::optional<AddressShard> shard_;
    size_t inOtherShards_ = 0;
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> read_;
    bool ended_ = false;
    std::optional<files::InputError> failure_;
    bool stopping_ = false;
    bool takerWaits_ = false;
    std::thread thread_;
};

}  // namespace orbisk::cli
