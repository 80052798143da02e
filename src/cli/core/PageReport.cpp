/*
 * Turns one page's result into a line of JSON, and clock readings into ISO 8601 text. JsonText
 * passes the fields that may be unknown through helpers that write null for their sentinels, so
 * every line carries the same keys in the same order. The functions share no state.
 */
#include "cli/core/PageReport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace orbisk::cli {

namespace {

using Json = nlohmann::ordered_json;

Json TextOrNull(const std::string& value) {
    return value.empty() ? Json(nullptr) : Json(value);
}

Json IntegerOrNull(int64_t value, bool known) {
    return known ? Json(value) : Json(nullptr);
}

// To the millisecond, as a person reads a time.
Json Seconds(double seconds) {
    // 1.23456 gives 1235 / 1000 = 1.235; NaN and infinity have no JSON form.
    return std::isfinite(seconds) ? Json(std::round(seconds * 1000) / 1000) : Json(nullptr);
}

}  // namespace

std::string PageReport::JsonText() const {
    // With either side missing, both are written as null.
    const bool measured = width > 0 && height > 0;
    Json line;
    line["address"] = address;
    line["index"] = IntegerOrNull(index, index >= 0);
    line["status"] = BatchTally::Word(outcome);
    line["file"] = TextOrNull(file);
    line["width"] = IntegerOrNull(width, measured);
    line["height"] = IntegerOrNull(height, measured);
    line["bytes"] = IntegerOrNull(bytes, bytes >= 0);
    line["seconds"] = Seconds(seconds);
    line["started"] = TextOrNull(started);
    line["http_status"] = IntegerOrNull(httpStatus, httpStatus != 0);
    line["final_address"] = TextOrNull(finalAddress);
    line["title"] = TextOrNull(title);
    line["warnings"] = warnings;
    line["error"] = TextOrNull(error);
    // Indent -1 keeps it all on one line; the default error handler would throw on invalid UTF-8.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

int64_t NowInMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Iso8601Utc(int64_t millisecondsSinceEpoch) {
    // 1500 splits into 1 second here and .500Z below, as the calendar conversion takes whole
    // seconds.
    const std::time_t seconds = std::time_t(millisecondsSinceEpoch / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char milliseconds[8];
    std::snprintf(milliseconds, sizeof milliseconds, ".%03dZ", int(millisecondsSinceEpoch % 1000));
    return std::string(text, length) + milliseconds;
}

}  // namespace orbisk::cli
