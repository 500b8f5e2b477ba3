#pragma once
#include <string>
#include <utility>
#include <vector>

namespace quillaby::core {

// What a long job tells its caller. A job that stops early leaves earlier files untouched.
struct JobResult {
    enum class Status { Completed, Cancelled, Stopped };

    Status status = Status::Completed;
    std::string reason;         // why the job stopped, in words a user can read
    int failedPictures = 0;     // pictures reported through JobHost::pictureFailed and skipped
    bool userInformed = false;  // the job already showed `reason` through the host
    int thumbnailsMade = 0;     // thumbnails written by the job
    int thumbnailsKept = 0;     // thumbnails found current and left as they were
    int failedThumbnails = 0;   // of failedPictures, those counted through noteFailure
    // The first failed pictures, each "name: cause", for one message at the end of a run.
    std::vector<std::string> failureNotes;
    // Pictures reported through JobHost::pictureDamaged: made from what could be read, so neither
    // failed nor skipped.
    int damagedPictures = 0;
    // The first of them that the host left to the end of the run, each "name: warning".
    std::vector<std::string> damageNotes;
    // Why the album's index image was not saved (also counted in failedPictures), for the same
    // message; empty when it was saved or none was due.
    std::string indexImageFailure;
    // Worth telling though nothing failed, once as the run ends: the window puts it in its closing
    // message, the command line prints it. Today: the movies that play only outside a browser.
    std::string closingNote;
    int moviesOutsideBrowser = 0;

    bool completed() const { return status == Status::Completed; }
    bool ok() const { return completed() && failedPictures == 0; }

    // Counts one failed thumbnail and keeps its note while there are fewer than kNotedFailures.
    void noteFailure(const std::string& name, const std::string& cause) {
        ++failedPictures;
        ++failedThumbnails;
        if (failureNotes.size() < kNotedFailures) failureNotes.push_back(name + ": " + cause);
    }
    // Counts one damaged picture and, unless the host told it in full, keeps its note while there
    // are fewer than kNotedFailures.
    void noteDamage(const std::string& name, const std::string& warning, bool told) {
        ++damagedPictures;
        if (!told && damageNotes.size() < kNotedFailures) damageNotes.push_back(name + ": " + warning);
    }
    static constexpr size_t kNotedFailures = 3;

    static JobResult cancelled() { return withStatus(Status::Cancelled, "Cancelled."); }
    static JobResult stopped(std::string why) { return withStatus(Status::Stopped, std::move(why)); }

private:
    static JobResult withStatus(Status status, std::string why) {
        JobResult result;
        result.status = status;
        result.reason = std::move(why);
        return result;
    }
};

}  // namespace quillaby::core
