#include "cli/queue_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "services/instance_lock.h"
#include "services/queue_file.h"

namespace quillaby::cli {

namespace {

// The window's timer interval: a line queued now is taken within this time.
constexpr int kPollMs = 50;
// After a failed take, the first pause and the longest one.
constexpr int kFirstBackOffMs = 1000;
constexpr int kLongestBackOffMs = 30000;
// With --once, how many looks in a row may find the queue busy (another process holds its lock)
// before the server gives up on it.
constexpr int kBusyLooks = 200;

void printMessage(const std::string& text) { std::fprintf(stderr, "quillaby-cli: %s\n", text.c_str()); }

}  // namespace

QueueServer::QueueServer(std::string settingsFolder, FolderJob job, StopRequested stopRequested)
    : m_settingsFolder(std::move(settingsFolder)),
      m_job(std::move(job)),
      m_stopRequested(std::move(stopRequested)) {}

void QueueServer::wait(int milliseconds) const {
    for (int waited = 0; waited < milliseconds && !m_stopRequested(); waited += kPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kPollMs, milliseconds - waited)));
}

bool QueueServer::serve(bool once) {
    const services::QueueFile queue(services::queueFilePath(m_settingsFolder));
    services::InstanceLock instance(QString::fromStdString(m_settingsFolder));
    bool allMade = true;
    // Makes the album of a line taken; the line stays held for the next server when stopped.
    auto serveLine = [&](services::QueueTake& taken) {
        if (taken.kind == services::QueueTake::Kind::Refused) {
            printMessage(taken.message);
            allMade = false;
            return;
        }
        if (taken.line.empty()) return;
        const bool made = m_job(taken.line);
        if (!made && m_stopRequested()) taken.held.keepForNextServer();
        allMade = made && allMade;
        std::fflush(stdout);
    };

    instance.take();
    std::vector<services::QueueTake> reclaimed = queue.reclaimAbandoned();
    for (services::QueueTake& taken : reclaimed) {
        if (m_stopRequested()) {
            taken.held.keepForNextServer();
            continue;
        }
        serveLine(taken);
    }

    bool failing = false;  // the last take failed: a failure is reported once, not at every try
    int backOffMs = kFirstBackOffMs;
    int busyLooks = 0;
    while (!m_stopRequested()) {
        instance.take();
        services::QueueTake taken = queue.take(true, m_stopRequested);
        switch (taken.kind) {
            case services::QueueTake::Kind::Nothing:
                if (once) return allMade;
                wait(kPollMs);
                continue;
            case services::QueueTake::Kind::Busy:
                if (once && ++busyLooks > kBusyLooks) {
                    printMessage("cannot take from " + queue.path() + ": another process holds its lock");
                    return false;
                }
                wait(kPollMs);
                continue;
            case services::QueueTake::Kind::Failed:
                if (!failing) printMessage(taken.message);
                if (once) return false;
                failing = true;
                wait(backOffMs);
                backOffMs = std::min(backOffMs * 2, kLongestBackOffMs);
                continue;
            case services::QueueTake::Kind::Line:
            case services::QueueTake::Kind::Refused:
                break;
        }
        failing = false;
        backOffMs = kFirstBackOffMs;
        busyLooks = 0;
        serveLine(taken);
    }
    return allMade;
}

}  // namespace quillaby::cli
