/*
 * Records each report or question a job sends, in call order, into public vectors that tests read
 * afterward, and askYesNo always returns answerYes. Cancellation follows the number of doPercent
 * calls, so a test can stop a job after a chosen step. Dates come from fixed tables and integer
 * arithmetic, not from the system locale.
 */
#pragma once
// A job host for tests: records what a job tells it, answers questions as told, formats dates the
// way an English system does ("Friday, December 07, 2001" and "12/7/2001").

#include <string>
#include <vector>

#include "album/job_host.h"

namespace quillaby::album::test {

class FakeJobHost : public JobHost {
public:
    std::vector<std::string> statuses;     // progress status lines
    // Each doPercent value in order; its size is also the step count that cancelRequested checks.
    std::vector<int> percents;
    std::vector<std::string> mainStatuses;
    std::vector<std::string> questions;
    std::vector<std::string> informations;
    std::vector<std::string> warnings;
    std::vector<std::string> failedPictures;
    std::vector<std::string> openedDocuments;

    bool answerYes = false;
    // cancelRequested() turns true once this many doPercent calls were made (0: never).
    int cancelAfterPercents = 0;

    void setProgressStatus(const std::string& text) override { statuses.push_back(text); }
    void doPercent(int percent) override { percents.push_back(percent); }
    void pumpEvents() override {}
    // With cancelAfterPercents 3 this is false after two doPercent calls and true from the third
    // on; 0 never cancels.
    bool cancelRequested() const override {
        return cancelAfterPercents > 0 && static_cast<int>(percents.size()) >= cancelAfterPercents;
    }
    void setMainStatus(const std::string& text) override { mainStatuses.push_back(text); }
    bool askYesNo(const std::string& text) override {
        questions.push_back(text);
        return answerYes;
    }
    void showInformation(const std::string& text) override { informations.push_back(text); }
    void showWarning(const std::string& text) override { warnings.push_back(text); }
    void pictureFailed(const std::string& path, const std::string&) override { failedPictures.push_back(path); }
    void openDocument(const std::string& path) override { openedDocuments.push_back(path); }

    std::string longDate(const CalendarDate& date) const override {
        static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
        static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
        // The day is zero-padded to two digits, so day 7 gives "07"; month must be 1 to 12 because
        // it indexes the twelve names.
        char day[3] = {static_cast<char>('0' + date.day / 10), static_cast<char>('0' + date.day % 10), 0};
        return std::string(kWeekdays[weekday(date)]) + ", " + kMonths[date.month - 1] + " " + day + ", " +
               std::to_string(date.year);
    }
    // No padding here, so month 12, day 7, year 2001 gives 12/7/2001.
    std::string shortDate(const CalendarDate& date) const override {
        return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" + std::to_string(date.year);
    }

private:
    // 0 = Sunday (Sakamoto's method).
    static int weekday(const CalendarDate& date) {
        static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
        const int y = date.year - (date.month < 3 ? 1 : 0);
        // January and February count in the previous year. For year 2001, month 12, day 7: 2001 +
        // 500 - 20 + 5 + 4 + 7 = 2497, and 2497 % 7 = 5, which is Friday.
        return (y + y / 4 - y / 100 + y / 400 + kOffsets[date.month - 1] + date.day) % 7;
    }
};

}  // namespace quillaby::album::test
