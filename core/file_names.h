#pragma once
// File names as the platform's lists treated them: letter case ignored (ASCII) in comparisons
// and patterns, byte order as the tie-break, names kept as the bytes the file system gave.

#include <string>
#include <string_view>
#include <vector>

namespace quillaby::core {

bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Case-insensitive order with byte order as the tie-break: a strict weak (in fact total) order.
bool fileNameLess(std::string_view a, std::string_view b);

// True when name matches one of patterns ("*.jpg" style: '*' any run, '?' one character).
bool matchesPatterns(std::string_view name, const std::vector<std::string>& patterns);

// `name` up to and including its last "." (the whole name followed by "." when there is none).
std::string nameStem(const std::string& name);
// The name of a file derived from `name`: its stem followed by extension ("IMG_01.JPEG", "jpg"
// -> "IMG_01.jpg").
std::string derivedName(const std::string& name, const std::string& extension);

}  // namespace quillaby::core
