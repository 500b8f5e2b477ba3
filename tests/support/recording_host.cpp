/*
 * Serves as the job host in tests. It appends each call to the ordered events list and to a
 * per-kind list or map, answers questions and damage reports from public flags, and formats dates
 * in English.
 */
#include "tests/support/recording_host.h"

namespace quillaby::test {

namespace {

// 0 = Sunday (Sakamoto's method).
int weekday(const core::CalendarDate& date) {
    static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the previous year, so that year's leap-day terms
    // apply only from March.
    const int y = date.year - (date.month < 3 ? 1 : 0);
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[date.month - 1] + date.day) % 7;
}

}  // namespace

std::vector<std::string> RecordingHost::lines(const std::string& prefix) const {
    std::vector<std::string> found;
    // rfind(prefix, 0) == 0 is a starts-with test: with prefix "status:", the event
    // "status:Scanning" yields "Scanning".
    for (const auto& event : events)
        if (event.rfind(prefix, 0) == 0) found.push_back(event.substr(prefix.size()));
    return found;
}

void RecordingHost::setProgressStatus(const std::string& text) {
    events.push_back("status:" + text);
    statuses.push_back(text);
}

void RecordingHost::doPercent(int percent) {
    events.push_back("percent:" + std::to_string(percent));
    percents.push_back(percent);
}

bool RecordingHost::cancelRequested() const {
    // With cancelAfterPercents 3, this turns true on the third recorded percent and stays true; 0
    // never cancels.
    return cancelAfterPercents > 0 && static_cast<int>(percents.size()) >= cancelAfterPercents;
}

void RecordingHost::setMainStatus(const std::string& text) {
    events.push_back("main:" + text);
    mainStatuses.push_back(text);
}

bool RecordingHost::askYesNo(const std::string& text) {
    events.push_back("ask:" + text);
    questions.push_back(text);
    return answerYes;
}

void RecordingHost::showInformation(const std::string& text) {
    events.push_back("information:" + text);
    informations.push_back(text);
}

void RecordingHost::showWarning(const std::string& text) {
    events.push_back("warning:" + text);
    warnings.push_back(text);
}

void RecordingHost::pictureFailed(const std::string& path, const std::string& reason) {
    events.push_back("failed:" + path);
    failedPictures.push_back(path);
    // A second failure for the same path appears twice in failedPictures, but its reason is
    // replaced.
    failureReasons[path] = reason;
}

bool RecordingHost::pictureDamaged(const std::string& path, const std::string& warning) {
    events.push_back("damaged:" + path);
    // Damaged pictures are kept only in events and this map, not in a list of their own.
    damageWarnings[path] = warning;
    return damageToldInFull;
}

void RecordingHost::openDocument(const std::string& path) {
    events.push_back("open:" + path);
    openedDocuments.push_back(path);
}

std::string RecordingHost::longDate(const core::CalendarDate& date) const {
    static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    // The day always takes two digits: day 7 gives "07".
    const char day[3] = {static_cast<char>('0' + date.day / 10), static_cast<char>('0' + date.day % 10), 0};
    return std::string(kWeekdays[weekday(date)]) + ", " + kMonths[date.month - 1] + " " + day + ", " +
           std::to_string(date.year);
}

std::string RecordingHost::shortDate(const core::CalendarDate& date) const {
    // No zero padding here: December 7, 2001 gives "12/7/2001".
    return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" + std::to_string(date.year);
}

}  // namespace quillaby::test
