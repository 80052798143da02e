#pragma once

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

}  // namespace orbisk::print
