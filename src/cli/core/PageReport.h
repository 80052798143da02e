#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/core/BatchTally.h"

namespace orbisk::cli {

// How one page of a batch ended, as its line of the batch's report tells it.
struct PageReport {
    std::string address;  // as shown: without a password
    BatchTally::Outcome outcome = BatchTally::Outcome::Failed;
    std::string file;  // the file written, or found by a skip; none when empty
    int32_t width = 0;
    int32_t height = 0;
    int64_t bytes = -1;  // the file's size; unknown when negative
    double seconds = 0;
    int httpStatus = 0;  // the HTTP error status the server answered with; 0 for none
    std::vector<std::string> warnings;
    std::string error;  // why the page was not written; empty when it was

    // {"address":…,"status":"written"|"skipped"|"failed","file":…,"width":…,"height":…,
    // "bytes":…,"seconds":…,"http_status":…,"warnings":[…],"error":…} on one line; what is
    // unknown or does not apply is null.
    std::string JsonText() const;
};

}  // namespace orbisk::cli
