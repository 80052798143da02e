/*
 * Moves addresses from a slow list to one taker through a bounded queue. The reading thread waits
 * for room, reads one address with no lock held and queues it under mutex_, while Take hands out
 * the front and frees a place. The reader sleeps on room_; the taker does not sleep but leaves
 * takerWaits_ set and is called back through arrived_. The end of the list and its failure are
 * told the same way, after the addresses still queued.
 */
#include "cli/core/AddressFeed.h"

#include <optional>
#include <utility>

namespace orbisk::cli {

// A readAhead of 0 becomes 1, since a queue that may hold nothing would keep Read waiting forever.
// thread_ is declared last, so the other members exist before Read uses them.
AddressFeed::AddressFeed(AddressList& list, size_t readAhead, std::function<void()> arrived,
                         std::optional<AddressShard> shard)
    : list_(list),
      readAhead_(readAhead > 0 ? readAhead : 1),
      arrived_(std::move(arrived)),
      shard_(shard),
      thread_(&AddressFeed::Read, this) {}

AddressFeed::~AddressFeed() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_one();
    thread_.join();
}

AddressFeed::State AddressFeed::Take(std::string& address) {
    std::lock_guard lock(mutex_);
    if (!read_.empty()) {
        address = std::move(read_.front());
        read_.pop_front();
        room_.notify_one();
        return State::Given;
    }
    if (ended_) {
        return State::Ended;
    }
    takerWaits_ = true;
    return State::Waiting;
}

size_t AddressFeed::InOtherShards() {
    std::lock_guard lock(mutex_);
    return inOtherShards_;
}

std::optional<files::InputError> AddressFeed::Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
}

void AddressFeed::Read() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            room_.wait(lock, [this] { return stopping_ || read_.size() < readAhead_; });
            if (stopping_) {
                return;
            }
        }
        // Unlocked, as the line may be long in coming.
        std::optional<std::string> address;
        std::optional<files::InputError> failure;
        try {
            address = list_.Next();
        } catch (const files::InputError& e) {
            failure = e;
        }
        if (address && shard_ && !shard_->Holds(*address)) {
            std::lock_guard lock(mutex_);
            ++inOtherShards_;
            continue;
        }
        bool tell = false;
        {
            std::lock_guard lock(mutex_);
            if (address) {
                read_.push_back(std::move(*address));
            } else {
                ended_ = true;
                failure_ = std::move(failure);
            }
            // Cleared under the lock that published the result, so one arrived_ call follows
            // however often Take found nothing. The call is made unlocked, so it may itself call
            // Take.
            tell = std::exchange(takerWaits_, false);
        }
        if (tell) {
            arrived_();
        }
        if (!address) {
            return;
        }
    }
}

}  // namespace orbisk::cli
