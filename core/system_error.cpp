/*
 * Joins the caller's words, a path and the C library's text for an error number into one message.
 */
#include "core/system_error.h"

#include <cstring>

namespace quillaby::core {

std::string systemError(const std::string& what, const std::string& path, int errnum) {
    return what + " " + path + ": " + std::strerror(errnum);
}

}  // namespace quillaby::core
