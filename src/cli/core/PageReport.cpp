/*
 * Builds a page's report as one line of JSON, adding the keys in a fixed order whatever the
 * outcome, with null standing in for the field values that mean unknown or none.
 */
#include "cli/core/PageReport.h"

#include "cli/core/JsonLine.h"

namespace orbisk::cli {

namespace {

void TextOrNull(JsonLine& line, std::string_view key, const std::string& value) {
    if (value.empty()) {
        line.Null(key);
    } else {
        line.String(key, value);
    }
}

void IntegerOrNull(JsonLine& line, std::string_view key, int64_t value, bool known) {
    if (known) {
        line.Integer(key, value);
    } else {
        line.Null(key);
    }
}

}  // namespace

std::string PageReport::JsonText() const {
    JsonLine line;
    line.String("address", address).String("status", BatchTally::Word(outcome));
    TextOrNull(line, "file", file);
    // The two sizes are known together or not at all: 800 by 0 gives null for both.
    const bool measured = width > 0 && height > 0;
    IntegerOrNull(line, "width", width, measured);
    IntegerOrNull(line, "height", height, measured);
    // An empty file's 0 is a known size and stays a number.
    IntegerOrNull(line, "bytes", bytes, bytes >= 0);
    line.Number("seconds", seconds);
    IntegerOrNull(line, "http_status", httpStatus, httpStatus != 0);
    line.Strings("warnings", warnings);
    TextOrNull(line, "error", error);
    return line.Text();
}

}  // namespace orbisk::cli
