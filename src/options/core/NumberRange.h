#pragma once

#include <cstdint>
#include <string>

namespace orbisk::options {

// The numbers an option takes: whole or with a fraction, between two bounds, in a unit that the
// messages name ("pixels"; empty for none).
struct NumberRange {
    double low = 0;
    double high = 0;
    bool whole = false;
    bool lowExcluded = false;  // low itself is not taken, only numbers above it
    bool unbounded = false;    // no upper bound: high is not looked at
    std::string unit{};

    // The bounds as the help tells them: "100 to 20000", "above 0".
    std::string Span() const;
    // What the option needs, as its message tells it: "a whole number of pixels from 100 to 20000".
    std::string Needs() const;
    // The number text writes. Raises UsageError, "OPTION needs ...: TEXT", for text that is not
    // such a number (blanks, a unit after it, nan, inf) or one outside the bounds.
    double Read(const std::string& option, const std::string& text) const;
    int64_t ReadWhole(const std::string& option, const std::string& text) const;
};

}  // namespace orbisk::options
