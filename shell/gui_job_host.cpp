#include "shell/gui_job_host.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <memory>

#include "album/album_layout.h"
#include "services/system_dates.h"
#include "skin/elided_text.h"
#include "skin/progress_window.h"
#include "skin/skinned_message_box.h"

namespace quillaby::shell {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Closes the modal boxes that are open, innermost first: a question answers No.
void closeModalBoxes() {
    // Bounded: a box that refuses to close must not keep the window from closing.
    for (int i = 0; i < 8; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* question = qobject_cast<skin::SkinnedMessageBox*>(modal))
            question->reject();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

}  // namespace

GuiJobHost::GuiJobHost(QLabel* status, QWidget* owner, const album::Settings& settings)
    : m_status(status), m_owner(owner), m_settings(settings) {}

GuiJobHost::~GuiJobHost() = default;

void GuiJobHost::onWindowThread(std::function<void()> call, bool wait) const {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_abandoned) return;
    const uint64_t ticket = ++m_posted;
    lock.unlock();
    auto* self = const_cast<GuiJobHost*>(this);
    QMetaObject::invokeMethod(
        self,
        [self, call = std::move(call), ticket] {
            if (!self->abandoned()) call();
            {
                std::lock_guard done(self->m_mutex);
                // In order, so every call up to this one has run.
                if (ticket > self->m_finished) self->m_finished = ticket;
            }
            self->m_done.notify_all();
        },
        Qt::QueuedConnection);
    if (!wait) return;
    lock.lock();
    m_done.wait(lock, [&] { return m_finished >= ticket || m_abandoned; });
}

void GuiJobHost::beginJob() {
    // The previous job's calls have all run: its end was queued behind them.
    m_progressStatus.clear();
    m_progressPercent = 0;
    std::lock_guard lock(m_mutex);
    m_abandoned = false;
    m_cancelRequested.store(false);
}

void GuiJobHost::abandonJob() {
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_cancelRequested.store(true);
    m_done.notify_all();
    closeModalBoxes();
}

bool GuiJobHost::abandoned() const {
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

void GuiJobHost::setProgressWindow(skin::ProgressWindow* window) { m_progress = window; }

void GuiJobHost::setProgressStatus(const std::string& text) {
    onWindowThread(
        [this, text = qs(text)] {
            m_progressStatus = text;
            if (m_progress) m_progress->setStatus(text);
            Q_EMIT progressStatusShown(text);
        },
        false);
}

void GuiJobHost::doPercent(int progressPercent) {
    onWindowThread(
        [this, progressPercent] {
            m_progressPercent = progressPercent;
            if (m_progress) m_progress->setPercent(progressPercent);
            Q_EMIT percentShown(progressPercent);
        },
        false);
}

void GuiJobHost::pumpEvents() {
    if (QThread::currentThread() == thread()) {
        QCoreApplication::processEvents();
        return;
    }
    // The round trip is the job's turn of the window's events. A cancel already clicked counts even
    // when the window's cancel action is still on its way to the signal that reports it.
    onWindowThread(
        [this] {
            if (m_progress && m_progress->cancelRequested()) m_cancelRequested.store(true);
        },
        true);
}

void GuiJobHost::setMainStatus(const std::string& text) {
    onWindowThread(
        [this, text = qs(text)] {
            skin::setElidedText(m_status, text);
            Q_EMIT mainStatusShown(text);
        },
        false);
}

bool GuiJobHost::askYesNo(const std::string& text) {
    auto answer = std::make_shared<std::atomic<int>>(skin::AnswerNotShown);
    onWindowThread(
        [this, answer, text = qs(text)] {
            const QString skinFolder = qs(m_settings.skinFolder);
            answer->store(skin::SkinnedMessageBox::ask(m_owner, skinFolder, text));
            // The keyboard goes back to the progress window, where Esc cancels; a job run without
            // it leaves the focus where the box left it.
            if (m_progress && m_progress->isVisible()) m_progress->activateWindow();
        },
        true);
    return answer->load() == skin::AnswerYes;
}

void GuiJobHost::showMessage(int icon, const std::string& text) {
    onWindowThread(
        [this, icon, text = qs(text)] {
            if (!m_owner) return;
            // A job disables the main window, and a disabled window disables the boxes it owns.
            // The box is modal, so the main window still takes no input while it is open.
            const bool wasEnabled = m_owner->isEnabled();
            m_owner->setEnabled(true);
            QMessageBox box(QMessageBox::Icon(icon), album::kApplicationTitle, text, QMessageBox::Ok,
                            m_owner);
            box.exec();
            if (m_owner && !abandoned()) m_owner->setEnabled(wasEnabled);
        },
        true);
}

void GuiJobHost::showInformation(const std::string& text) { showMessage(QMessageBox::Information, text); }

void GuiJobHost::showWarning(const std::string& text) { showMessage(QMessageBox::Warning, text); }

void GuiJobHost::pictureFailed(const std::string& path, const std::string& reason) {
    // The job goes on without the picture; the status line tells which one was skipped, and the
    // job tells all of them once at its end.
    setMainStatus("Skipped " + album::lastName(path) + ": " + reason);
}

bool GuiJobHost::pictureDamaged(const std::string& path, const std::string& warning) {
    // No box in the midst of a run: a folder of cut-short photos would open one per photo.
    setMainStatus(album::lastName(path) + ": " + warning);
    return false;
}

void GuiJobHost::openDocument(const std::string& path) {
    // Never through a shell command built from the path.
    onWindowThread([path = qs(path)] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }, false);
}

std::string GuiJobHost::longDate(const core::CalendarDate& date) const {
    // Read on the window's thread like every other call; a job the window no longer waits for
    // formats on its own thread.
    auto text = std::make_shared<std::string>();
    onWindowThread([text, date] { *text = services::systemLongDate(date); }, true);
    return abandoned() && text->empty() ? services::systemLongDate(date) : *text;
}

std::string GuiJobHost::shortDate(const core::CalendarDate& date) const {
    auto text = std::make_shared<std::string>();
    onWindowThread([text, date] { *text = services::systemShortDate(date); }, true);
    return abandoned() && text->empty() ? services::systemShortDate(date) : *text;
}

}  // namespace quillaby::shell
