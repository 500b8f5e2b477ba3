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
// keep their lines too, even one that keeps the file open between lines; queue_file.cpp says how.

#include <functional>
#include <string>
#include <vector>

#include "core/result.h"
#include "services/held_queue_line.h"

namespace quillaby::services {

// A queue file's content taken apart: its first line and the lines after it, each then ending in
// CR LF. An empty content has one empty line.
struct SplitQueue {
    std::string first;
    std::string rest;
};
SplitQueue splitFirstLine(const std::string& content);

// <settingsFolder>/queue.ini (settingsFolder: see shell/settings_folder.h)
std::string queueFilePath(const std::string& settingsFolder);

// What one take found.
struct QueueTake {
    enum class Kind {
        Nothing,  // no queue file, or nothing left in it
        Busy,     // another process holds the queue lock at this moment: try again later
        Line,     // a line was taken
        Refused,  // a line was taken and refused; message says why
        Failed,   // the queue cannot be served now; message says why, and nothing was taken
    };
    Kind kind = Kind::Nothing;
    std::string line;     // Line: the folder; empty for an empty line, which is ignored
    std::string message;  // Refused, Failed
    // Line, taken to be made into an album: the record that keeps it until its album ends.
    HeldQueueLine held;
};

class QueueFile {
public:
    // Lines longer than this are no folder's path: they are refused.
    static constexpr size_t kMaxLineBytes = 65536;

    explicit QueueFile(std::string path);

    const std::string& path() const { return m_path; }

    // Appends line and CR LF with one write, creating the file when it does not exist. Waits for
    // the lock.
    core::Status append(const std::string& line) const;

    // Takes the first line. keepRest (automated mode): the lines after it stay, and a line taken
    // is held until its album ends (QueueTake::held); otherwise the rest is dropped. The file is
    // deleted once nothing remains in it and no writer keeps it open.
    // A line is handed out only once its take is recorded. A line holding a control character
    // (NUL, TAB, ESC...) or longer than kMaxLineBytes is refused; only a regular file (no
    // symbolic link) is served. stopRequested is asked while a long line is read.
    QueueTake take(bool keepRest, const std::function<bool()>& stopRequested = {}) const;

    // The lines that servers which ended before their albums were made left held: each comes back
    // held again for one more attempt, or, after its second such end, as Refused.
    std::vector<QueueTake> reclaimAbandoned() const;

private:
    std::string m_path;
};

}  // namespace quillaby::services
