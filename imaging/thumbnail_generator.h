#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/job_host.h"
#include "core/job_result.h"
#include "imaging/index_image.h"

namespace quillaby::imaging {

// Everything Create Thumbnails makes, with every path spelled out by the caller.
struct ThumbnailJob {
    struct Picture {
        std::string name;    // shown in the status line
        std::string source;  // for a movie: its placeholder picture
        std::string target;
    };
    std::string thumbnailFolder;  // created when missing
    std::vector<Picture> photos;  // in list order
    std::vector<Picture> movies;  // in name order
    // Pictures whose thumbnails are current (thumbnail_freshness.h) and stay as they are; they
    // are only counted. photos and movies then hold just the pictures to make.
    std::vector<Picture> kept;
    std::optional<IndexImageTarget> indexImage;
    // The picture written, scaled like the movie placeholders, in place of the thumbnail of a
    // photo that cannot be decoded, so that the album page shows no broken picture. Empty: such
    // a photo gets no thumbnail.
    std::string damagedPlaceholder;
    int thumbnailSize = 160;
    int indexImageLongSide = 320;
};

// Create Thumbnails: one JPEG per photo and movie, then the index image. Runs on every core while
// reporting each picture through host from the calling thread. A damaged photo that can be read in
// part gets the thumbnail of what could be read and a warning through host.showWarning; one that
// cannot (or is refused for its size) is reported through host.pictureFailed, counted, and gets
// the damaged-photo placeholder.
// The progress counts the pictures made; the result says how many thumbnails were made and kept.
core::JobResult createThumbnails(const ThumbnailJob& job, core::JobHost& host);

}  // namespace quillaby::imaging
