#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/file_names.h"

namespace quillaby::core {

// One picture named in the message at the end of a run: its file name and what became of it.
struct PictureNote {
    std::string name;
    std::string what;  // a failure's cause, or a damaged picture's warning
    std::string line() const { return name + ": " + what; }
    bool operator==(const PictureNote&) const = default;
};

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
    // The first failed pictures by file name order, for one message at the end of a run. Pictures
    // end in whatever order the workers and the writer finish them; the message names the same
    // ones, in the order the album lists them, on every run.
    std::vector<PictureNote> failureNotes;
    // Pictures reported through JobHost::pictureDamaged: made from what could be read, so neither
    // failed nor skipped.
    int damagedPictures = 0;
    // The first of them by file name order that the host left to the end of the run.
    std::vector<PictureNote> damageNotes;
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
        keepFirstByName(failureNotes, {name, cause});
    }
    // Counts one damaged picture and, unless the host told it in full, keeps its note while there
    // are fewer than kNotedFailures.
    void noteDamage(const std::string& name, const std::string& warning, bool told) {
        ++damagedPictures;
        if (!told) keepFirstByName(damageNotes, {name, warning});
    }
    static constexpr size_t kNotedFailures = 3;

    static JobResult cancelled() { return withStatus(Status::Cancelled, "Cancelled."); }
    static JobResult stopped(std::string why) { return withStatus(Status::Stopped, std::move(why)); }

private:
    // Puts note in its place by name among notes, which keep the first kNotedFailures names; a
    // note of a name already there goes after it.
    static void keepFirstByName(std::vector<PictureNote>& notes, PictureNote note) {
        const auto at = std::upper_bound(
            notes.begin(), notes.end(), note,
            [](const PictureNote& a, const PictureNote& b) { return fileNameLess(a.name, b.name); });
        if (static_cast<size_t>(at - notes.begin()) >= kNotedFailures) return;
        notes.insert(at, std::move(note));
        if (notes.size() > kNotedFailures) notes.pop_back();
    }

    static JobResult withStatus(Status status, std::string why) {
        JobResult result;
        result.status = status;
        result.reason = std::move(why);
        return result;
    }
};

}  // namespace quillaby::core
