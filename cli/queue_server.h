#pragma once
// quillaby-cli queue: serves the queue file of the settings folder the way the window's
// automated mode does, without a window: one line at a time, each folder made into an album,
// until SIGINT or SIGTERM, which end it once the current folder is done (a second one ends it at
// once). With `once` it serves what is queued and returns when the file is gone.
//
// It takes the same queue lock as every other Quillaby process, and the program's instance lock
// when it is free, so that `quillaby PATH` started meanwhile hands PATH over to it and ends.

#include <functional>
#include <string>

namespace quillaby::cli {

class QueueServer {
public:
    // Makes the album of one folder, printing one line about it; false when it failed.
    using FolderJob = std::function<bool(const std::string& folder)>;

    // settingsFolder: where the queue file and the instance lock live (shell::settingsFolder).
    QueueServer(std::string settingsFolder, FolderJob job);

    // True when every folder taken was made.
    bool serve(bool once);

    // SIGINT and SIGTERM ask the server to stop after the current folder.
    static void installStopHandler();

private:
    std::string m_applicationFolder;
    FolderJob m_job;
};

}  // namespace quillaby::cli
