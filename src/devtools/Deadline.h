#pragma once

#include <algorithm>
#include <chrono>

namespace orbisk::devtools {

// A point in time by which an answer must have come, on the steady clock so that a change of the
// system's time neither cuts a wait short nor stretches it.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    static Deadline In(std::chrono::milliseconds duration) {
        return Deadline(Clock::now() + duration);
    }

    bool Passed() const { return Clock::now() >= at_; }

    // The time left, as poll() takes it: rounded up, so that a wait never ends just before the
    // deadline and spins, and at most a day, so that it fits an int.
    int PollMilliseconds() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now());
        return static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 86'400'000));
    }

    // The earlier of the two.
    Deadline Min(Deadline other) const { return Deadline(std::min(at_, other.at_)); }

private:
    explicit Deadline(Clock::time_point at) : at_(at) {}

    Clock::time_point at_;
};

}  // namespace orbisk::devtools
