#pragma once
// The job host of the headless front end: a progress bar on a terminal, messages on stderr, no
// questions (the answer is always No), Ctrl-C as the cancel button.

#include <chrono>
#include <string>

#include "core/job_host.h"

namespace quillaby::cli {

class TerminalJobHost : public core::JobHost {
public:
    TerminalJobHost(bool quiet, bool openDocuments);
    ~TerminalJobHost() override;

    void setProgressStatus(const std::string& text) override;
    void doPercent(int progressPercent) override;
    void pumpEvents() override {}
    bool cancelRequested() const override;
    void setMainStatus(const std::string& text) override;

    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void pictureFailed(const std::string& path, const std::string& reason) override;
    void openDocument(const std::string& path) override;

    std::string longDate(const core::CalendarDate& date) const override;
    std::string shortDate(const core::CalendarDate& date) const override;

    // The folder a job works on: its information messages name it, since a run serves many.
    void setFolder(std::string folder) { m_folder = std::move(folder); }

    // Removes the bar so that ordinary output starts on a clean line.
    void clearBar();
    // Prints a line on stderr, below the bar.
    void printError(const std::string& text);

    // Routes Ctrl-C and SIGTERM to cancelRequested: the job stops after the current photo (a
    // second one ends the program at once).
    static void installInterruptHandler();
    static bool interrupted();

private:
    void drawBar();

    bool m_showBar;
    bool m_openDocuments;
    bool m_barShown = false;
    int m_percent = 0;
    std::string m_status;
    std::string m_folder;
    std::chrono::steady_clock::time_point m_lastDraw;
};

}  // namespace quillaby::cli
