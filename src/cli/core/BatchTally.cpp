/*
 * Keeps three running totals of how a batch's pages ended. Count adds one page to one of them,
 * while Progress, Summary and ExitStatus read them without changing anything.
 */
#include "cli/core/BatchTally.h"

#include <cstdio>

namespace orbisk::cli {

const char* BatchTally::Word(Outcome outcome) {
    switch (outcome) {
        case Outcome::Written:
            return "written";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::Failed:
            return "failed";
    }
    // Reached when outcome holds none of the enumerators, which a cast integer can do.
    return "failed";
}

void BatchTally::Count(Outcome outcome) {
    switch (outcome) {
        case Outcome::Written:
            ++written_;
            break;
        case Outcome::Skipped:
            ++skipped_;
            break;
        case Outcome::Failed:
            ++failed_;
            break;
    }
}

std::string BatchTally::Progress(int inProgress) const {
    return std::to_string(written_) + " written, " + std::to_string(skipped_) + " skipped, " +
           std::to_string(failed_) + " failed, " + std::to_string(inProgress) + " in progress";
}

std::string BatchTally::Summary(double seconds) const {
    char time[32];
    // Rounds to one decimal, so 31.46 is shown as 31.5.
    std::snprintf(time, sizeof time, "%.1f", seconds);
    return std::to_string(written_) + (written_ == 1 ? " page" : " pages") + " written, " +
           std::to_string(skipped_) + " skipped, " + std::to_string(failed_) + " failed in " +
           time + " seconds";
}

// Skipped pages do not count against the batch, and one without pages ends with 0.
int BatchTally::ExitStatus() const {
    return failed_ == 0 ? kAllWritten : kSomeFailed;
}

}  // namespace orbisk::cli
