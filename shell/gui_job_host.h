#pragma once
// How jobs started from the main window reach the user: the progress window for the status text,
// the percentage and the cancel flag, the main window's status line for short results, the
// skinned box for the closing question, standard message boxes owned by the main window for
// information and warnings, the desktop for opening a page, and the system's date formats.
//
// A job may run on a thread of its own. Its calls are then carried out on the window's thread in
// the order they were made: status texts and percentages without waiting; pumpEvents, questions,
// messages and dates wait until the window's thread has done them and everything before them. So
// when pumpEvents returns the window has shown all the job reported, and a cancel clicked meanwhile
// is seen by the job's next cancelRequested(), as when the job let the window's events run itself.
// Called on the window's thread, every call acts at once.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "album/settings.h"
#include "core/job_host.h"

class QLabel;
class QWidget;

namespace quillaby::skin {
class ProgressWindow;
}  // namespace quillaby::skin

namespace quillaby::shell {

class GuiJobHost : public QObject, public core::JobHost {
    Q_OBJECT
public:
    // status: the main window's status line; owner: the window message boxes belong to (lives on
    // this object's thread); settings: where the current skin is read when a question is asked.
    GuiJobHost(QLabel* status, QWidget* owner, const album::Settings& settings);
    ~GuiJobHost() override;

    void setProgressStatus(const std::string& text) override;
    void doPercent(int progressPercent) override;
    void pumpEvents() override;
    bool cancelRequested() const override { return m_cancelRequested.load(); }
    void setMainStatus(const std::string& text) override;

    // The skinned question; true only for its Yes button.
    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void pictureFailed(const std::string& path, const std::string& reason) override;
    // In the status line only: the job tells every damaged picture once at its end.
    bool pictureDamaged(const std::string& path, const std::string& warning) override;
    void openDocument(const std::string& path) override;

    std::string longDate(const core::CalendarDate& date) const override;
    std::string shortDate(const core::CalendarDate& date) const override;

    // The progress window of the running job (null between jobs); its cancel action sets the flag.
    // The window may stay hidden: the calls for it then have no visible effect.
    void setProgressWindow(skin::ProgressWindow* window);
    // CancelRequested: set by the progress window's cancel action, cleared by the command that
    // starts a job.
    void setCancelRequested(bool requested) { m_cancelRequested.store(requested); }
    // Readies the host for a new job: no cancel, nothing abandoned.
    void beginJob();
    // The window is closing under the job: sets CancelRequested, closes an open question or
    // message (a question counts as No), and lets the job go on without the window: from now on
    // its calls return at once, show nothing and answer No. Call on the window's thread.
    void abandonJob();
    bool abandoned() const;

    // What the window shows now (window's thread).
    const QString& progressStatus() const { return m_progressStatus; }
    QString mainStatus() const;
    int progressPercent() const { return m_progressPercent; }

Q_SIGNALS:
    // Emitted on the window's thread as each report of a job is shown.
    void progressStatusShown(const QString& text);
    void percentShown(int percent);
    void mainStatusShown(const QString& text);
    // The job's closing question is about to be shown: the run's work is done.
    void questionAsked();

private:
    // Runs call on the window's thread: at once when called there, else queued behind the calls
    // made before it. wait: returns once it has run, or at once when the job is abandoned (then
    // call may never run). Nothing runs after abandonJob.
    void onWindowThread(std::function<void()> call, bool wait) const;
    void showMessage(int icon, const std::string& text);

    QLabel* m_status;
    QPointer<QWidget> m_owner;
    const album::Settings& m_settings;
    QPointer<skin::ProgressWindow> m_progress;
    std::atomic<bool> m_cancelRequested{false};
    QString m_progressStatus;
    int m_progressPercent = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    mutable uint64_t m_posted = 0;    // calls queued from the job's thread
    mutable uint64_t m_finished = 0;  // of those, how many have run
    bool m_abandoned = false;
};

}  // namespace quillaby::shell
