#include "cli/queue_server.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <optional>

#include "album/workspace.h"
#include "shell/instance_lock.h"
#include "shell/queue_file.h"

namespace quillaby::cli {

namespace {

std::atomic<int> g_stopRequests{0};

void onStop(int) {
    if (g_stopRequests.fetch_add(1) >= 1) _exit(130);
}

// The window's timer interval: a line queued now is taken within this time.
constexpr long kPollNanoseconds = 50'000'000;
// With --once, how many looks in a row may find the queue file there but not to be taken (another
// process holds its lock) before the server gives up on it.
constexpr int kBusyLooks = 200;

// Returns early when a signal arrives.
void pause() {
    const timespec interval{0, kPollNanoseconds};
    ::nanosleep(&interval, nullptr);
}

}  // namespace

QueueServer::QueueServer(std::string applicationFolder, FolderJob job)
    : m_applicationFolder(std::move(applicationFolder)), m_job(std::move(job)) {}

void QueueServer::installStopHandler() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QueueServer::serve(bool once) {
    const shell::QueueFile queue(shell::queueFilePath(m_applicationFolder));
    shell::InstanceLock instance(QString::fromStdString(m_applicationFolder));
    bool allMade = true;
    int busyLooks = 0;
    while (g_stopRequests.load() == 0) {
        instance.take();
        const std::optional<std::string> folder = queue.takeFirstLine(true);
        if (!folder) {
            if (once && (!album::fileExists(queue.path()) || ++busyLooks > kBusyLooks)) break;
            pause();
            continue;
        }
        busyLooks = 0;
        if (folder->empty()) continue;
        allMade = m_job(*folder) && allMade;
        std::fflush(stdout);
    }
    if (once && album::fileExists(queue.path()) && busyLooks > kBusyLooks) {
        std::fprintf(stderr, "quillaby-cli: cannot take from %s\n", queue.path().c_str());
        return false;
    }
    return allMade;
}

}  // namespace quillaby::cli
