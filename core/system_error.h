#pragma once
#include <string>

namespace quillaby::core {

// "<what> <path>: <strerror(errnum)>", e.g. "Cannot write /a/b.htm: Permission denied".
std::string systemError(const std::string& what, const std::string& path, int errnum);

}  // namespace quillaby::core
