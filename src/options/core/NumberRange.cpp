/*
 * Reads an option's number and words its bounds. Read hands whole ranges to ReadWhole; both demand
 * that the entire text converts and lies within the bounds, and otherwise raise UsageError with
 * the wording of Needs, which builds on Span.
 */
#include "options/core/NumberRange.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "options/core/UsageError.h"

namespace orbisk::options {

namespace {

// to_chars picks the shortest text that reads back as the same value, so 0.1 shows as "0.1", not
// "0.100000".
std::string NumberText(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

}  // namespace

std::string NumberRange::Span() const {
    if (unbounded) {
        return (lowExcluded ? "above " : "at least ") + NumberText(low);
    }
    if (lowExcluded) {
        return "greater than " + NumberText(low) + " and at most " + NumberText(high);
    }
    return NumberText(low) + " to " + NumberText(high);
}

std::string NumberRange::Needs() const {
    std::string needs = whole ? "a whole number" : "a number";
    if (!unit.empty()) {
        needs += " of " + unit;
    }
    // Span brings its own lead-in here, as in "a number above 0"; only the plain "100 to 20000"
    // needs "from".
    if (unbounded || lowExcluded) {
        return needs + " " + Span();
    }
    return needs + " from " + Span();
}

double NumberRange::Read(const std::string& option, const std::string& text) const {
    if (whole) {
        return static_cast<double>(ReadWhole(option, text));
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    const bool above = lowExcluded ? value > low : value >= low;
    // "12px" converts but leaves ptr short of end, and from_chars accepts "inf" and "nan", hence
    // the test for finite values.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || !above ||
        (!unbounded && value > high)) {
        throw UsageError(option + " needs " + Needs() + ": " + text);
    }
    return value;
}

int64_t NumberRange::ReadWhole(const std::string& option, const std::string& text) const {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    const double number = static_cast<double>(value);
    const bool above = lowExcluded ? number > low : number >= low;
    // "1.5" fails here because the integer conversion stops at the dot.
    if (text.empty() || ec != std::errc() || ptr != end || !above ||
        (!unbounded && number > high)) {
        throw UsageError(option + " needs " + Needs() + ": " + text);
    }
    return value;
}

}  // namespace orbisk::options
