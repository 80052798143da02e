#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/core/BatchTally.h"

namespace orbisk::cli {

// How one page ended, as its line of the report tells it.
struct PageReport {
    std::string address;  // as shown: without a password
    int64_t index = -1;   // the address's place in the list, 0 for the first; unknown when negative
    BatchTally::Outcome outcome = BatchTally::Outcome::Failed;
    std::string file;  // the file written, or found by a skip; none when empty
    int32_t width = 0;
    int32_t height = 0;
    int64_t bytes = -1;  // the file's size; unknown when negative
    double seconds = 0;
    std::string started;       // when the page began, ISO 8601 in UTC; unknown when empty
    int httpStatus = 0;        // the HTTP status the page came with, 200 too; 0 for none
    std::string finalAddress;  // where the page ended up, after redirects, without a password
    std::string title;
    std::vector<std::string> warnings;
    std::string error;  // why the page was not written; empty when it was

    // {"address":…,"index":…,"status":"written"|"skipped"|"failed","file":…,"width":…,
    // "height":…,"bytes":…,"seconds":…,"started":…,"http_status":…,"final_address":…,"title":…,
    // "warnings":[…],"error":…} on one line; what is unknown or does not apply is null. Text that
    // is not UTF-8 has each such byte replaced by U+FFFD, so that the line is always valid JSON.
    std::string JsonText() const;
};

// The system's time now, in milliseconds since 1970 (UTC).
int64_t NowInMilliseconds();

// The time as ISO 8601 in UTC, to the millisecond: "2027-01-04T12:00:00.000Z".
std::string Iso8601Utc(int64_t millisecondsSinceEpoch);

}  // namespace orbisk::cli
