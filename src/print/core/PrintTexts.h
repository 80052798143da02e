#pragma once

#include <cstddef>
#include <string>

namespace orbisk::print {

// "Page - n/total", numbers in plain decimal.
std::string PageCounterText(int page, int total);

// yyyy/mm/dd with a literal "/", whatever the locale's date separator.
std::string PrintDateText(int year, int month, int day);

// Today's date in the local time zone, as PrintDateText writes it.
std::string TodayText();

// The print job's document name for a page address.
std::string JobTitle(const std::string& address);

// What the window says of a print the user cancelled from its progress box.
inline constexpr const char* kPrintCancelledText =
    "印刷をキャンセルしました。何も印刷していません。";

// The user's message for a print that failed, with its reason in Japanese.
std::string PrintFailedMessage(const std::string& reason);

// The name offered for printing a page to a PDF file: the page title with the characters that
// file systems refuse or that would change its folder replaced by '_', "Orbisk" for a page
// without a title, and ".pdf"; at most kMaxFileNameBytes bytes, cut between characters.
std::string PdfFileName(const std::string& title);

inline constexpr std::size_t kMaxFileNameBytes = 255;

}  // namespace orbisk::print
