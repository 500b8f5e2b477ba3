#pragma once
// Folders named after the day their photos were taken ("20011207 Zoo") are shown by that date.

#include <optional>
#include <string>

#include "core/job_host.h"

namespace quillaby::album {

// The date that the first eight characters of a folder name spell as yyyymmdd, when the name is
// longer than seven characters and they form a real calendar date.
std::optional<core::CalendarDate> folderDate(const std::string& folderName);

// That date in the system's long date format, or nullopt.
std::optional<std::string> folderDateTitle(const std::string& folderName, const core::JobHost& host);

bool isValidDate(const core::CalendarDate& date);

}  // namespace quillaby::album
