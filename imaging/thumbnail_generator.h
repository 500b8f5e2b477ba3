#pragma once
#include <string>
#include <vector>

#include "album/job_host.h"
#include "album/job_result.h"

namespace quillaby::imaging {

struct ThumbnailJob {
    std::string imageFolder;          // ends in "/"
    std::vector<std::string> photos;  // bare file names, in list order
    std::vector<std::string> movies;  // bare file names, in name order
    std::string indexImageSource;     // bare file name, may be empty
    std::string applicationFolder;    // holds AVI.jpg and MPEG.jpg; no trailing "/"
    // The picture written, scaled like the movie placeholders, in place of the thumbnail of a
    // photo that cannot be decoded (damaged.jpg of the application folder), so that the album
    // page shows no broken picture. Empty: such a photo gets no thumbnail.
    std::string damagedPlaceholder;
    int thumbnailSize = 160;
    float indexImageSize = 320;
};

// Create Thumbnails: one JPEG per photo and movie in imageFolder/index/, then the index image.
// Runs on every core while reporting each photo through host from the calling thread. A damaged
// photo that can be read in part gets the thumbnail of what could be read and a warning through
// host.showWarning; one that cannot (or is refused for its size) is reported through
// host.pictureFailed, counted, and gets the damaged-photo placeholder.
album::JobResult createThumbnails(const ThumbnailJob& job, album::JobHost& host);

}  // namespace quillaby::imaging
