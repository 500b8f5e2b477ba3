#pragma once
// The system's long and short date formats, as both front ends show dates.
#include <string>

#include "core/calendar_date.h"

namespace quillaby::services {

std::string systemLongDate(const core::CalendarDate& date);
std::string systemShortDate(const core::CalendarDate& date);

}  // namespace quillaby::services
