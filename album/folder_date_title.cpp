/*
 * Reads a yyyymmdd date from the start of a folder name, checks that it is a real Gregorian day,
 * and hands it to the host for formatting.
 */
#include "album/folder_date_title.h"

namespace quillaby::album {

namespace {

// The caller must keep from..from+count inside text. Any non-digit gives nullopt, so "2001-12-07"
// fails at the month's "-1".
std::optional<int> digits(const std::string& text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

bool isValidDate(const core::CalendarDate& date) {
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
    // February gets a 29th day in leap years: 2000 is one, 1900 is not.
    const int days = kDaysInMonth[date.month - 1] + (date.month == 2 && isLeapYear(date.year) ? 1 : 0);
    return date.day <= days;
}

std::optional<core::CalendarDate> folderDate(const std::string& folderName) {
    // At least eight characters keep the three digits calls inside the name; "20011207" alone
    // qualifies.
    if (folderName.size() <= 7) return std::nullopt;
    const auto year = digits(folderName, 0, 4);
    const auto month = digits(folderName, 4, 2);
    const auto day = digits(folderName, 6, 2);
    if (!year || !month || !day) return std::nullopt;
    const core::CalendarDate date{*year, *month, *day};
    if (!isValidDate(date)) return std::nullopt;
    return date;
}

std::optional<std::string> folderDateTitle(const std::string& folderName, const core::JobHost& host) {
    const auto date = folderDate(folderName);
    if (!date) return std::nullopt;
    return host.longDate(*date);
}

}  // namespace quillaby::album
