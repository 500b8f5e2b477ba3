#pragma once
// The queue timer of the main window: every 50 ms it takes one line of the queue file and opens
// that folder in the folder browser, and in automated mode also makes its photo album, without
// the closing question. Alt+1 (a button out of sight beyond the window's right edge) switches
// automated mode.

#include <QObject>
#include <QTimer>
#include <deque>
#include <string>

#include "services/queue_file.h"

namespace quillaby::shell {

class MainWindow;

class QueueTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 50;

    explicit QueueTimer(MainWindow& window);

    // The queue file served; nothing is served before it is set.
    void setQueueFile(std::string path) { m_queueFile = std::move(path); }
    const std::string& queueFile() const { return m_queueFile; }

    // From now on a tick every 50 ms.
    void start();
    bool running() const { return m_timer.isActive(); }

    // One tick. Takes nothing while the window is disabled or a job runs; a tick that starts
    // inside another (a job lets pending events run) does nothing either. A line taken for an
    // album stays held until the album's job has ended. A refused line or a queue that cannot be
    // served is said in the status line; the latter once, and it is tried again after a pause.
    void tick();

    // Alt+1: switches automated mode and says so in an information box.
    void toggleAutomatedMode();

private:
    // Ticks left out after a failed take.
    static constexpr int kPauseTicks = 1000 / kIntervalMs;

    void serve(services::QueueTake& taken);

    MainWindow& m_window;
    QTimer m_timer;
    std::string m_queueFile;
    bool m_inTick = false;
    services::HeldQueueLine m_held;
    std::deque<services::QueueTake> m_pending;  // reclaimed lines still to serve
    bool m_reclaimed = false;
    bool m_failing = false;  // the last take failed; its message is shown already
    int m_pauseTicks = 0;
};

}  // namespace quillaby::shell
