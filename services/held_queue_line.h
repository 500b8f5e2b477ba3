#pragma once
// A queue line taken for an album whose album has not ended yet. It is kept in a small file
// beside the queue file ("<queue file>.held-<letters>") that its process holds locked (flock)
// until the album ends. A process killed meanwhile leaves the file unlocked behind it: the next
// server to start takes that line again, once, and drops it with a message after a second such
// end, so that one folder that kills its server cannot stop the queue for good.

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/result.h"

namespace quillaby::services {

// Where a held line lay in its queue file: the file (device, inode) and the offset after its line end.
struct QueueSpot {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long end = 0;
};

class HeldQueueLine {
public:
    HeldQueueLine() = default;  // holds nothing

    // Records line, taken for its attempt-th album, before its take is recorded in the queue.
    static core::Result<HeldQueueLine> hold(const std::string& queuePath, const std::string& line,
                                            int attempt, QueueSpot spot);

    // The held lines beside queuePath whose processes have ended, now held by this one.
    // Damaged records (a kill while one was being written) are removed.
    static std::vector<HeldQueueLine> abandoned(const std::string& queuePath);

    HeldQueueLine(HeldQueueLine&& other) noexcept;
    HeldQueueLine& operator=(HeldQueueLine&& other) noexcept;
    HeldQueueLine(const HeldQueueLine&) = delete;
    HeldQueueLine& operator=(const HeldQueueLine&) = delete;
    // The album ended (made or failed): the record goes.
    ~HeldQueueLine();

    bool holding() const { return m_fd >= 0; }
    const std::string& line() const { return m_line; }
    int attempt() const { return m_attempt; }
    const QueueSpot& spot() const { return m_spot; }

    // Counts one more attempt on the record; false when it cannot be written.
    bool nextAttempt();
    // Lets go and leaves the record, for the next server to take (the album was stopped).
    void keepForNextServer();
    // Lets go and removes the record.
    void release();

private:
    HeldQueueLine(int fd, std::string path, std::string line, int attempt, QueueSpot spot);

    int m_fd = -1;
    std::string m_path;
    std::string m_line;
    int m_attempt = 0;
    QueueSpot m_spot;
};

}  // namespace quillaby::services
