/*
 * Compares and matches names with only ASCII letters folded, so other bytes, such as those of
 * UTF-8 names, compare exactly as they are. equalsIgnoringCase, fileNameLess and wildcardMatch all
 * rest on lowerAscii.
 */
#include "core/file_names.h"

#include <algorithm>

namespace quillaby::core {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Greedy matching with backtracking to the last '*', with case ignored on both sides. On a
// mismatch, the star takes one more name character and matching resumes after it. For "*.jpg" on
// "a.b.jpg", the star first takes nothing, fails at 'a', then grows until ".jpg" lines up.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool fileNameLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y;
    }
    // A prefix sorts first: "img" comes before "img1".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // same letters in other case: byte order decides
}

bool matchesPatterns(std::string_view name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return wildcardMatch(pattern, name); });
}

std::string nameStem(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A name without a dot keeps all of it: "README" gives "README.".
    return dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
}

std::string derivedName(const std::string& name, const std::string& extension) {
    return nameStem(name) + extension;
}

}  // namespace quillaby::core
