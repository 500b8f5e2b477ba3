#pragma once
// Runs what the toolbar asks for. Album, Thumbnails, Index and the Shift form of Index are jobs:
// each takes a plain value of the current folder, runs on a thread of its own and reports through
// the job host, while the window's thread stays free to repaint and to take the cancel. Meanwhile
// the main window is disabled, so nothing starts a second command; the progress window, a window
// of its own, stays usable. When the job ends its progress window closes and the main window is
// enabled and focused again. Options and Skins leave as signals for the main window's dialogs.

#include <QObject>
#include <QPointer>
#include <thread>

#include "album/album_job.h"
#include "core/job_result.h"
#include "shell/run_notice.h"
#include "shell/toolbar.h"

class QWidget;

namespace quillaby::album {
class AlbumSession;
}  // namespace quillaby::album
namespace quillaby::skin {
class ProgressWindow;
}  // namespace quillaby::skin

namespace quillaby::shell {

class GuiJobHost;

class CommandRunner : public QObject {
    Q_OBJECT
public:
    // window: the main window, disabled while a job runs. All three outlive the runner, which is
    // therefore no child of the window but a member destroyed before the session and the host.
    CommandRunner(album::AlbumSession& session, GuiJobHost& host, QWidget* window);
    // Stops a running job and waits for it.
    ~CommandRunner() override;

    // True from a job's start until its window work is done; no command starts meanwhile.
    bool jobRunning() const { return m_running; }
    // The running job's progress window (also when it stays hidden), else null.
    skin::ProgressWindow* progressWindow() const;

    // What tells the desktop that a long run ended while the window was in the background.
    RunNotice& runNotice() { return m_notice; }

    // For a window that closes under a running job: cancels the job without asking anything
    // more, waits for it to end and closes its progress window. Nothing when no job runs.
    void stopJob();

public Q_SLOTS:
    // The toolbar's release over a button. Lets pending events run and clears CancelRequested
    // first; shows the progress window at once when showProgressFirst. Album, Thumbnails and the
    // index image make only the pictures that are not current; with Ctrl held they make every one.
    void run(quillaby::shell::Toolbar::Command command, Qt::KeyboardModifiers modifiers,
             bool showProgressFirst);

Q_SIGNALS:
    void optionsRequested();
    void skinsRequested();
    void jobStarted();
    // The job has ended and the main window takes input again.
    void jobFinished();

private:
    void startJob(Toolbar::Command command, bool showProgress, bool remakeAll);
    // On the window's thread once the job's thread has returned.
    void jobEnded();
    // What the ended job leaves for the window: the album's style, a failed index image, the words
    // of a cancel.
    void applyOutcome();
    // Release step 6: events run, the progress window closes, the main window takes input.
    void restoreWindow();
    // The run's work is done: a notice when it was long and no window of ours is active.
    void tellRunEnded();

    album::AlbumSession& m_session;
    GuiJobHost& m_host;
    QPointer<QWidget> m_window;
    QPointer<skin::ProgressWindow> m_progress;
    bool m_running = false;
    std::thread m_thread;
    // Written by the job's thread before it ends, read after joining it.
    Toolbar::Command m_command = Toolbar::Command::CompileAlbum;
    core::JobResult m_result;
    std::string m_styleUsed;
    RunNotice m_notice;
};

}  // namespace quillaby::shell
