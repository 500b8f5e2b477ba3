#pragma once
// quillaby-cli queue: serves the queue file of the settings folder the way the window's
// automated mode does, without a window: one line at a time, each folder made into an album,
// until it is asked to stop. With `once` it serves what is queued and returns when nothing is
// left, or when the queue cannot be served.
//
// It takes the same queue lock as every other Quillaby process, and the program's instance lock
// when it is free, so that `quillaby PATH` started meanwhile hands PATH over to it and ends. A
// line stays held until its album ends; the lines that an earlier server left held when it ended
// are served first. A queue that cannot be served (its take cannot be recorded) is reported once
// and tried again after a growing pause.

#include <functional>
#include <string>

namespace quillaby::cli {

class QueueServer {
public:
    // Makes the album of one folder, printing one line about it; false when it failed or stopped.
    using FolderJob = std::function<bool(const std::string& folder)>;
    // Whether the server should stop (Ctrl-C, SIGTERM); the job stops after the current photo.
    using StopRequested = std::function<bool()>;

    // settingsFolder: where the queue file and the instance lock live (services::settingsFolder).
    QueueServer(std::string settingsFolder, FolderJob job, StopRequested stopRequested);

    // True when every folder taken was made.
    bool serve(bool once);

private:
    // Waits about `milliseconds`, or less when a stop is asked for.
    void wait(int milliseconds) const;

    std::string m_settingsFolder;
    FolderJob m_job;
    StopRequested m_stopRequested;
};

}  // namespace quillaby::cli
