#include "shell/command_runner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <exception>

#include "album/album_compiler.h"
#include "album/album_index_compiler.h"
#include "album/album_index_image.h"
#include "album/album_session.h"
#include "album/album_thumbnails.h"
#include "imaging/vips_runtime.h"
#include "shell/gui_job_host.h"
#include "skin/progress_window.h"

namespace quillaby::shell {

using Command = Toolbar::Command;

CommandRunner::CommandRunner(album::AlbumSession& session, GuiJobHost& host, QWidget* window)
    : m_session(session), m_host(host), m_window(window) {
    // A question waits for the user, so the run has ended as far as the user is concerned.
    connect(&m_host, &GuiJobHost::questionAsked, this, [this] {
        if (m_running) tellRunEnded();
    });
}

void CommandRunner::tellRunEnded() {
    // Before any box of the run's end takes the focus.
    m_notice.end(m_host.mainStatus(), QApplication::activeWindow() != nullptr);
}

CommandRunner::~CommandRunner() {
    if (m_thread.joinable()) {
        m_host.abandonJob();
        m_thread.join();
    }
    delete m_progress;
}

skin::ProgressWindow* CommandRunner::progressWindow() const { return m_progress; }

void CommandRunner::run(Command command, Qt::KeyboardModifiers modifiers, bool showProgressFirst) {
    if (m_running) return;
    QCoreApplication::processEvents();
    // Letting events run may have started a job (the queue timer does not wait for the toolbar).
    if (m_running) return;
    m_host.setCancelRequested(false);
    switch (command) {
        case Command::Options:
            Q_EMIT optionsRequested();
            break;
        case Command::Skins:
            Q_EMIT skinsRequested();
            break;
        case Command::CompileAlbum:
        case Command::CreateThumbnails:
        case Command::CompileAlbumIndex:
        case Command::SetIndexImage:
            startJob(command, showProgressFirst, modifiers.testFlag(Qt::ControlModifier));
            return;
    }
    restoreWindow();
}

void CommandRunner::startJob(Command command, bool showProgress, bool remakeAll) {
    album::AlbumJob job = album::albumJob(m_session);
    // What an update writes is what a full run writes, so only the deliberate remake pays for it.
    job.keepCurrentThumbnails = !remakeAll;
    m_host.beginJob();

    // Made for every job, shown only when asked: a job run without it reports to a hidden window.
    auto* progress =
        new skin::ProgressWindow(QString::fromStdString(m_session.settings.skinFolder), m_window);
    m_progress = progress;
    // Before it is first shown: the window never says another album's name.
    const QString albumName = QFile::decodeName(QByteArray::fromStdString(job.layout.folderName));
    progress->setAlbumName(albumName);
    m_notice.begin(albumName);
    connect(progress, &skin::ProgressWindow::cancelled, this, [this, progress] {
        // A window already replaced by the next job's says nothing to that job.
        if (m_progress == progress) m_host.setCancelRequested(true);
    });
    m_host.setProgressWindow(progress);
    if (m_window) m_window->setEnabled(false);
    if (showProgress) {
        progress->show();
        // The keyboard goes to the progress window, where Esc cancels.
        progress->raise();
        progress->activateWindow();
    }

    m_running = true;
    m_command = command;
    m_result = {};
    m_styleUsed.clear();
    Q_EMIT jobStarted();
    m_thread = std::thread([this, command, job = std::move(job)] {
        try {
            switch (command) {
                case Command::CompileAlbum: {
                    album::AlbumResult album = album::compileAlbum(job, m_host);
                    m_styleUsed = album.styleUsed;
                    m_result = album;
                    break;
                }
                case Command::CreateThumbnails:
                    m_result = album::createThumbnails(job, m_host);
                    break;
                case Command::CompileAlbumIndex:
                    m_result = album::compileAlbumIndex(job, m_host);
                    break;
                case Command::SetIndexImage:
                    m_result = album::setIndexImage(job, m_host);
                    break;
                default:
                    break;
            }
        } catch (const std::exception& error) {
            // Out of memory, most likely. Files are replaced whole, so what was written stands.
            m_result = core::JobResult::stopped(error.what());
        }
        imaging::finishVipsThread();
        QMetaObject::invokeMethod(
            this, [this] { jobEnded(); }, Qt::QueuedConnection);
    });
}

void CommandRunner::stopJob() {
    if (!m_running) return;
    m_host.abandonJob();
    jobEnded();
}

void CommandRunner::jobEnded() {
    // Once per job: the thread's own report and a stop can both lead here.
    if (!m_running || !m_thread.joinable()) return;
    m_thread.join();
    applyOutcome();
    if (!m_host.abandoned()) tellRunEnded();
    restoreWindow();
    m_running = false;
    Q_EMIT jobFinished();
}

void CommandRunner::applyOutcome() {
    if (m_command == Command::CompileAlbum) m_session.selectedStyle = m_styleUsed;
    if (m_result.status == core::JobResult::Status::Cancelled && !m_host.abandoned()) {
        // The last picture's report, a hint or "Ready" would read as if the run had
        // gone on or never started; the pictures that failed before the cancel are still said.
        const std::string pictures = album::pictureRemarks(m_result.failedPictures, m_result.damagedPictures);
        m_host.setMainStatus(pictures.empty() ? "Cancelled." : "Cancelled. " + pictures + ".");
    }
    if (m_command == Command::SetIndexImage && !m_result.completed() && !m_host.abandoned()) {
        // Not "New Index Image Set!": no picture was written.
        m_host.setMainStatus("Index image not set.");
        if (!m_result.userInformed) m_host.showWarning("No new index image was set.\n\n" + m_result.reason);
    }
}

void CommandRunner::restoreWindow() {
    QCoreApplication::processEvents();
    if (m_progress) {
        m_progress->finish();
        m_progress->deleteLater();
    }
    m_progress = nullptr;
    m_host.setProgressWindow(nullptr);
    if (!m_window) return;
    m_window->setEnabled(true);
    if (m_window->isVisible()) m_window->activateWindow();
}

}  // namespace quillaby::shell
