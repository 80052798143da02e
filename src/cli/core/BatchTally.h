#pragma once

#include <string>

namespace orbisk::cli {

// How a batch's pages have ended so far: the progress line, the summary and the exit status.
class BatchTally {
public:
    enum class Outcome { Written, Skipped, Failed };
    // "written", "skipped" or "failed", as the JSON lines and the gallery name it.
    static const char* Word(Outcome outcome);

    static constexpr int kAllWritten = 0;
    static constexpr int kSomeFailed = 3;

    void Count(Outcome outcome);

    // "12 written, 1 skipped, 2 failed, 4 in progress"
    std::string Progress(int inProgress) const;
    // "12 pages written, 1 skipped, 2 failed in 31.5 seconds"
    std::string Summary(double seconds) const;
    // 0 when no page failed, else 3.
    int ExitStatus() const;

private:
    int written_ = 0;
    int skipped_ = 0;
    int failed_ = 0;
};

}  // namespace orbisk::cli
