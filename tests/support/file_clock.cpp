/*
 * Finds the newest status-change time of anything under root. It then rewrites a probe file until
 * the probe's modification time is later than that, so files written afterwards sort after every
 * existing one. The probe is removed at the end.
 */
#include "tests/support/file_clock.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillaby::test {
namespace {

bool isLater(const timespec& a, const timespec& b) {
    // Seconds decide first; nanoseconds only break a tie of whole seconds.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

void waitForFileClockPast(const std::string& root) {
    timespec latest{0, 0};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        // lstat reads a symbolic link's own times, not its target's.
        if (::lstat(entry.path().c_str(), &info) == 0 && isLater(info.st_ctim, latest)) latest = info.st_ctim;
    }
    const std::string probe = root + "/clock-probe";
    for (;;) {
        std::ofstream(probe, std::ios::trunc) << "tick";
        struct stat info {};
        if (::stat(probe.c_str(), &info) != 0) throw std::runtime_error("cannot write " + probe);
        if (isLater(info.st_mtim, latest)) break;
    }
    fs::remove(probe);
}

}  // namespace quillaby::test
