// The queue file: taken line by line until nothing is left, every line comes out once, in order,
// without a line end in it, and what stays is always whole CR LF lines. Every line served, from
// the queue file or from a held record planted beside it, passes the line rules, and every message
// about a refused one is short and shows no control character as it stands.
#include "services/queue_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using quillaby::services::QueueFile;
using quillaby::services::QueueTake;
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

bool holdsControl(std::string_view text, bool tabAllowed) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && !(tabAllowed && byte == '\t')) || byte == 0x7f) return true;
    }
    return false;
}

// A line either passes the rules or is refused with a safe message.
void checkRules(std::string_view line) {
    const std::string refusal = QueueFile::lineRefusal(line);
    if (refusal.empty()) {
        if (holdsControl(line, true) || line.size() > QueueFile::kMaxLineBytes) std::abort();
    } else if (holdsControl(refusal, false) || refusal.size() > 1024) {
        std::abort();
    }
}

// The folder of the planted held records, made once.
const std::string& scratchFolder() {
    static char name[] = "/tmp/fuzz-queue-XXXXXX";
    static const std::string folder = [] {
        if (!::mkdtemp(name)) std::abort();
        // name outlives every static destructor; folder may not.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        return std::string(name);
    }();
    return folder;
}

// The input as a held record beside a queue file: what a reclaim hands out obeys the rules, and
// the record does not outlive its reclaim.
void checkHeldRecord(const std::string& record) {
    const std::string queuePath = scratchFolder() + "/queue.ini";
    const std::string recordPath = queuePath + ".held-fuzz";
    std::ofstream(recordPath, std::ios::binary) << record;
    const QueueFile queue(queuePath);
    QueueTake taken = queue.reclaimAbandoned();
    if (taken.kind == QueueTake::Kind::Line) {
        if (!QueueFile::lineRefusal(taken.line).empty()) std::abort();
        taken.held.release();
    } else if (taken.kind == QueueTake::Kind::Refused) {
        if (holdsControl(taken.message, false) || taken.message.size() > 1024 + queuePath.size())
            std::abort();
    }
    if (::access(recordPath.c_str(), F_OK) == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string queue(reinterpret_cast<const char*>(data), size);
    checkHeldRecord(queue);
    const std::vector<std::string> expected = expectedLines(queue);
    size_t taken = 0;
    for (;;) {
        auto [first, rest] = splitFirstLine(queue);
        if (first.find_first_of("\r\n") != std::string::npos) std::abort();
        if (taken >= expected.size() || first != expected[taken]) std::abort();
        checkRules(first);
        ++taken;
        if (rest.empty()) break;
        if (rest.size() < 2 || rest.compare(rest.size() - 2, 2, "\r\n") != 0) std::abort();
        queue = std::move(rest);
    }
    if (taken != expected.size()) std::abort();
    return 0;
}
