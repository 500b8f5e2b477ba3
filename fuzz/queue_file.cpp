// The queue file: taken line by line until nothing is left, every line comes out once, in order,
// without a line end in it, and what stays is always whole CR LF lines.
#include "services/queue_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using quillaby::services::splitFirstLine;

namespace {

// The lines as a reader sees them: CR LF, a lone CR or a lone LF ends one; a last line end opens
// no further line; an empty content is one empty line.
std::vector<std::string> expectedLines(const std::string& content) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\r' && c != '\n') {
            lines.back() += c;
            continue;
        }
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        if (i + 1 < content.size()) lines.emplace_back();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string queue(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = expectedLines(queue);
    size_t taken = 0;
    for (;;) {
        auto [first, rest] = services::splitFirstLine(queue);
        if (first.find_first_of("\r\n") != std::string::npos) std::abort();
        if (taken >= expected.size() || first != expected[taken]) std::abort();
        ++taken;
        if (rest.empty()) break;
        if (rest.size() < 2 || rest.compare(rest.size() - 2, 2, "\r\n") != 0) std::abort();
        queue = std::move(rest);
    }
    if (taken != expected.size()) std::abort();
    return 0;
}
