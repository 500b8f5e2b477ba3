#pragma once
// Writing files that hold a user's work without ever leaving half a file: the content goes to a
// temporary file in the same folder, is flushed to disk, and is then renamed over the old file.
// On any failure the old file stays as it was and the temporary file is removed.

#include <string>
#include <string_view>

namespace quillaby::album {

// Writes content to path. A new file gets the usual permissions (0666 less the umask); a
// replaced file keeps its permissions. False with a reason ("Cannot write <path>: <why>").
bool writeFileAtomically(const std::string& path, std::string_view content, std::string* error);

// Copies source to target the same way. False with a reason.
bool copyFileAtomically(const std::string& source, const std::string& target, std::string* error);

// Reads a whole file; false with a reason.
bool readWholeFile(const std::string& path, std::string& content, std::string* error);

}  // namespace quillaby::album
