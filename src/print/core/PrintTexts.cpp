#include "PrintTexts.h"

#include <cstdio>
#include <ctime>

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
    return PrintDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string JobTitle(const std::string& address) {
    return "Orbisk - " + address;
}

}  // namespace orbisk::print
