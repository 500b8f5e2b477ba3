#pragma once
// A job host for tests: records what a job tells it, in order (`events`, one line per call such
// as "status:...", "percent:33", "pump", "main:...", "ask:...", "warning:...", "failed:<path>",
// "damaged:<path>") and by kind; answers questions as told; formats dates the way an English
// system does ("Friday, December 07, 2001" and "12/7/2001"). Damaged pictures are left to the
// job's end, as the window leaves them, unless damageToldInFull.

#include <map>
#include <string>
#include <vector>

#include "core/job_host.h"

namespace quillaby::test {

class RecordingHost : public core::JobHost {
public:
    // cancelRequested() turns true once this many doPercent calls were made (0: never).
    explicit RecordingHost(int cancelAfter = 0) : cancelAfterPercents(cancelAfter) {}

    std::vector<std::string> events;
    std::vector<std::string> statuses;  // progress status lines
    std::vector<int> percents;
    std::vector<std::string> mainStatuses;
    std::vector<std::string> questions;
    std::vector<std::string> informations;
    std::vector<std::string> warnings;
    std::vector<std::string> failedPictures;
    std::map<std::string, std::string> failureReasons;  // by path, the last reason reported
    std::map<std::string, std::string> damageWarnings;  // by path, the last warning reported
    std::vector<std::string> openedDocuments;

    bool answerYes = false;
    // pictureDamaged answers that it told the user in full, as the command line does.
    bool damageToldInFull = false;
    int cancelAfterPercents = 0;

    // The events that start with prefix, without it.
    std::vector<std::string> lines(const std::string& prefix) const;

    void setProgressStatus(const std::string& text) override;
    void doPercent(int percent) override;
    void pumpEvents() override { events.push_back("pump"); }
    bool cancelRequested() const override;
    void setMainStatus(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void pictureFailed(const std::string& path, const std::string& reason) override;
    bool pictureDamaged(const std::string& path, const std::string& warning) override;
    void openDocument(const std::string& path) override;
    std::string longDate(const core::CalendarDate& date) const override;
    std::string shortDate(const core::CalendarDate& date) const override;
};

}  // namespace quillaby::test
