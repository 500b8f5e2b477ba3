#pragma once
#include <string>
#include <utility>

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

    bool completed() const { return status == Status::Completed; }
    bool ok() const { return completed() && failedPictures == 0; }

    static JobResult cancelled() { return {Status::Cancelled, "Cancelled.", 0, false}; }
    static JobResult stopped(std::string why) { return {Status::Stopped, std::move(why), 0, false}; }
};

}  // namespace quillaby::core
