/*
 * Turns a numeric HTTP status into text by looking its phrase up in a fixed table.
 */
#include "cli/core/HttpStatus.h"

#include <algorithm>
#include <iterator>

namespace orbisk::cli {

namespace {

// phrase points to a string literal, which lives as long as the program, so rows need no copies or
// cleanup.
struct ReasonPhrase {
    int status;
    const char* phrase;
};

// The error statuses of the HTTP semantics (RFC 9110) and those servers commonly add; the engine
// reports only statuses of 400 and above as errors.
constexpr ReasonPhrase kReasonPhrases[] = {
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

}  // namespace

std::string HttpStatusText(int status) {
    // The search runs from the first row and stops at the first match, so the rows need no order,
    // but a second row for the same status would never be used.
    const auto found = std::find_if(std::begin(kReasonPhrases), std::end(kReasonPhrases),
                                    [status](const ReasonPhrase& r) { return r.status == status; });
    std::string text = std::to_string(status);
    // 503 gives "503 Service Unavailable"; 499 has no row, so found is the end, which must not be
    // dereferenced, and the text stays "499". The std::string around the space is needed because
    // two C strings cannot be added.
    if (found != std::end(kReasonPhrases)) {
        text += std::string(" ") + found->phrase;
    }
    return text;
}

}  // namespace orbisk::cli
