#include "shell/queue_timer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "album/album_layout.h"
#include "services/queue_file.h"
#include "shell/command_runner.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "skin/command_key.h"

namespace quillaby::shell {

QueueTimer::QueueTimer(MainWindow& window) : QObject(&window), m_window(window) {
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &QueueTimer::tick);

    // Out of sight beyond the right edge yet shown, so that its mnemonic still fires.
    auto* modeKey = skin::makeCommandKey(QStringLiteral("&1"), QStringLiteral("Command5"), &window);
    connect(modeKey, &QPushButton::clicked, this, &QueueTimer::toggleAutomatedMode);
}

void QueueTimer::start() { m_timer.start(); }

void QueueTimer::tick() {
    // A modal dialog (options, skin browser, a message) keeps the queue waiting: its folder would
    // change what the dialog edits, and a compile started under it could not be cancelled.
    if (m_inTick || !m_window.isEnabled() || m_window.jobRunning() || m_queueFile.empty() ||
        QApplication::activeModalWidget())
        return;
    // The album of the line held last has ended: its record goes.
    m_held = services::HeldQueueLine();
    if (m_pauseTicks > 0) {
        --m_pauseTicks;
        return;
    }
    m_inTick = true;
    const auto& settings = m_window.session().settings;
    if (settings.automatedMode && !m_reclaimed) {
        // Lines that a server which ended before their albums did left held come first.
        m_reclaimed = true;
        for (services::QueueTake& taken : services::QueueFile(m_queueFile).reclaimAbandoned())
            m_pending.push_back(std::move(taken));
    }
    services::QueueTake taken;
    if (settings.automatedMode && !m_pending.empty()) {
        taken = std::move(m_pending.front());
        m_pending.pop_front();
    } else {
        // Without automated mode the lines after the first are dropped with the file.
        taken = services::QueueFile(m_queueFile).take(settings.automatedMode);
    }
    serve(taken);
    m_inTick = false;
}

void QueueTimer::serve(services::QueueTake& taken) {
    switch (taken.kind) {
        case services::QueueTake::Kind::Nothing:
        case services::QueueTake::Kind::Busy:
            return;
        case services::QueueTake::Kind::Failed:
            // Said once; the queue is tried again after a pause.
            if (!m_failing) m_window.setStatus(QString::fromLocal8Bit(taken.message));
            m_failing = true;
            m_pauseTicks = kPauseTicks;
            return;
        case services::QueueTake::Kind::Refused:
            m_window.setStatus(QString::fromLocal8Bit(taken.message));
            break;
        case services::QueueTake::Kind::Line:
            if (!taken.line.empty()) {
                // The one who handed the folder over wants to see it: a minimised window comes back.
                m_window.bringToFront();
                // The drive list follows the folder. A folder that cannot be opened leaves the browser
                // where it was and is said so; nothing is compiled, since the album of the folder
                // still shown is not what was asked for.
                const bool opened = m_window.folderBrowser().openFolder(taken.line);
                QCoreApplication::processEvents();
                if (!opened) {
                    m_window.setStatus(QStringLiteral("Folder not found: ") +
                                       QString::fromLocal8Bit(QByteArray::fromStdString(taken.line)));
                } else if (m_window.session().settings.automatedMode) {
                    // Album's job with its progress window shown, as the toolbar runs it; the window
                    // stays disabled until it ends, so the next line waits for the tick after it.
                    m_held = std::move(taken.held);
                    m_window.commands().run(Toolbar::Command::CompileAlbum, Qt::NoModifier, true);
                }
            }
            break;
    }
    m_failing = false;
    // A compile's progress window keeps the keyboard, so Esc cancels it.
    if (!m_window.jobRunning()) m_window.activateWindow();
}

void QueueTimer::toggleAutomatedMode() {
    bool& mode = m_window.session().settings.automatedMode;
    mode = !mode;
    m_window.showAutomatedMode();
    QMessageBox::information(&m_window, QString::fromUtf8(album::kApplicationTitle),
                             mode ? QStringLiteral("Fully automated mode turned on.")
                                  : QStringLiteral("Fully automated mode turned off."));
}

}  // namespace quillaby::shell
