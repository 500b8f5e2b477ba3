#pragma once
// How jobs started from the main window reach the user: the status label for short results,
// standard message boxes for questions and messages, the desktop for opening a page, and the
// system's date formats.

#include "core/job_host.h"

class QLabel;
class QWidget;

namespace quillaby::shell {

class GuiJobHost : public core::JobHost {
public:
    // status: the main window's status line; owner: the window message boxes belong to.
    GuiJobHost(QLabel* status, QWidget* owner);

    void setProgressStatus(const std::string& text) override;
    void doPercent(int progressPercent) override;
    void pumpEvents() override;
    bool cancelRequested() const override { return m_cancelRequested; }
    void setMainStatus(const std::string& text) override;

    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void pictureFailed(const std::string& path, const std::string& reason) override;
    void openDocument(const std::string& path) override;

    std::string longDate(const core::CalendarDate& date) const override;
    std::string shortDate(const core::CalendarDate& date) const override;

    // Set by the progress window's cancel action, cleared by the command that starts a job.
    void setCancelRequested(bool requested) { m_cancelRequested = requested; }
    const std::string& progressStatus() const { return m_progressStatus; }
    int progressPercent() const { return m_progressPercent; }

private:
    QLabel* m_status;
    QWidget* m_owner;
    bool m_cancelRequested = false;
    std::string m_progressStatus;
    int m_progressPercent = 0;
};

}  // namespace quillaby::shell
