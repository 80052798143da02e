/*
 * Composes the texts of a print job: page counter, date, job title, failure message and the name
 * of a PDF file. Most just join their arguments; PdfFileName also has to turn any page title into
 * a usable name of limited length without splitting a UTF-8 character.
 */
#include "print/core/PrintTexts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace orbisk::print {

std::string PageCounterText(int page, int total) {
    return "Page - " + std::to_string(page) + "/" + std::to_string(total);
}

std::string PrintDateText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    return text;
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return PrintDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string JobTitle(const std::string& address) {
    return "Orbisk - " + address;
}

std::string PrintFailedMessage(const std::string& reason) {
    return "印刷できませんでした。\n" + reason;
}

namespace {

// Reserved on Windows file systems as well, so that the file can be copied to a memory stick.
bool IsReservedInFileNames(unsigned char c) {
    // The parameter is unsigned so that the bytes of multi-byte characters, 0x80 and up, do not
    // count as below 0x20 where char is signed.
    return c < 0x20 || c == 0x7F ||
           std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

bool IsUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// An empty title falls back to a fixed name, so name.front() below is valid. Each reserved byte is
// replaced by one underscore, which keeps the length.
std::string PdfFileName(const std::string& title) {
    static constexpr std::string_view kExtension = ".pdf";
    std::string name = title.empty() ? "Orbisk" : title;
    for (char& c : name) {
        if (IsReservedInFileNames(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    // A leading dot would hide the file.
    if (name.front() == '.') {
        name.front() = '_';
    }
    // The limit is in bytes and leaves room for the extension.
    std::size_t length = std::min(name.size(), kMaxFileNameBytes - kExtension.size());
    // If the first byte cut off continues a character, the cut moves back to that character's
    // start and drops it whole. With room for 10 bytes and three-byte characters, it moves from 10
    // to 9 and keeps three. An uncut name skips the loop.
    while (length < name.size() && IsUtf8Continuation(static_cast<unsigned char>(name[length]))) {
        --length;
    }
    name.resize(length);
    return name + std::string(kExtension);
}

}  // namespace orbisk::print
