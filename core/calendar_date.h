#pragma once
#include <compare>

namespace quillaby::core {

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    auto operator<=>(const CalendarDate&) const = default;
};

// Today's date on the local clock.
CalendarDate today();

}  // namespace quillaby::core
