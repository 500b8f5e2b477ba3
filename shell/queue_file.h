#pragma once
// The queue file: folder paths, one a line, appended by other copies of the program and by other
// programs, and taken from the top one line at a time by the copy that serves it (the window's
// timer or quillaby-cli queue).
//
// Lines end in CR LF when we write them; on reading, CR LF, a lone CR or a lone LF ends a line, so
// a line written with `echo PATH >> queue.ini` reads as written.
//
// Every Quillaby process takes one advisory lock, flock on "<queue file>.lock" beside it (a file
// that is never deleted, so every process locks the same one), around each append and each take:
// between Quillaby processes no line is lost or reordered. Programs that append without the lock
// keep their lines too; queue_file.cpp says how.

#include <optional>
#include <string>

#include "core/result.h"

namespace quillaby::shell {

// A queue file's content taken apart: its first line and the lines after it, each then ending in
// CR LF. An empty content has one empty line.
struct SplitQueue {
    std::string first;
    std::string rest;
};
SplitQueue splitFirstLine(const std::string& content);

// <settingsFolder>/queue.ini (settingsFolder: see shell/settings_folder.h)
std::string queueFilePath(const std::string& settingsFolder);

class QueueFile {
public:
    explicit QueueFile(std::string path);

    const std::string& path() const { return m_path; }

    // Appends line and CR LF with one write, creating the file when it does not exist. Waits for
    // the lock.
    core::Status append(const std::string& line) const;

    // Takes the first line (empty for an empty file or an empty first line). keepRest: the lines
    // after it are written back in their order, each ending in CR LF (automated mode); otherwise
    // they are dropped. The file is deleted when nothing remains in it.
    // Gives nothing when there is no queue file, when another process holds the lock at this
    // moment (the next call tries again) or when the file cannot be read. When the file cannot be
    // rewritten or deleted the line is still given and stays in the file, to be taken again.
    std::optional<std::string> takeFirstLine(bool keepRest) const;

private:
    std::string m_path;
};

}  // namespace quillaby::shell
