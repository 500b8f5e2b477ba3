#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/job_host.h"
#include "core/job_result.h"
#include "imaging/index_image.h"
#include "imaging/photo_metadata.h"

namespace quillaby::imaging {

// Everything Create Thumbnails makes, with every path spelled out by the caller.
struct ThumbnailJob {
    struct Picture {
        std::string name;    // shown in the status line
        std::string source;  // for a movie: its placeholder picture
        std::string target;
        // A photo's display copy (display_copy.h), made from the same decode as its thumbnail;
        // empty when it gets none.
        std::string displayCopy;
        // The movie whose poster frame (movie_poster.h) is the thumbnail, with a warning and the
        // placeholder when no frame can be had; empty when the placeholder is the thumbnail.
        std::string movie;
        // Where a photo's sharp thumbnail and web copy go (photo_pictures.h), made from the same
        // decode when the photo is large enough for them, and removed when it is not; empty when
        // they are not made.
        std::string sharpThumbnail{};
        std::string webCopy{};
    };
    // A movie's copy for browsers (index/web/NAME.EXT.mp4): a remux when its streams play in a
    // browser once in MP4, a browser copy when its picture must be encoded anew.
    struct WebMovie {
        std::string name;
        std::string source;
        std::string target;
        // A live photo's motion: played muted in the viewer, so its copy is made whatever
        // browserCopies says (a few seconds cost little).
        bool motion = false;
        // The movie a motion photo carries inside source: taken out first, then copied like any.
        std::optional<EmbeddedMovie> embedded;
    };
    std::string thumbnailFolder;  // created when missing
    std::string webFolder;        // created when a display copy or movie copy is written
    std::string sharpFolder;      // created when a sharp thumbnail is to be made
    std::vector<Picture> photos;  // in list order
    std::vector<Picture> movies;  // in name order
    // Pictures whose thumbnails are current (thumbnail_freshness.h) and stay as they are; they
    // are only counted. photos and movies then hold just the pictures to make.
    std::vector<Picture> kept;
    // The movies whose copy for browsers is not current; each is opened to tell what it needs.
    std::vector<WebMovie> webMovies;
    // Make browser copies; without them the result's closingNote says how many movies play only
    // outside a browser and what copies would cost.
    bool browserCopies = false;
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
// part gets the thumbnail of what could be read, and a movie whose frame cannot be had its
// placeholder; both are reported through host.pictureDamaged and counted (noteDamage), never
// failed. A photo that cannot be read at all (or is refused for its size) is reported through
// host.pictureFailed, counted, and gets the damaged-photo placeholder.
// The progress counts the pictures made; the result says how many thumbnails were made and kept.
// Then the movies' copies for browsers, one at a time (a browser copy runs on every core), with
// the percent of the movie done in the progress status; a cancel stops one within half a second
// and leaves no partial file. An index image that could not be saved and the closing note are left in
// the result for the caller to tell as its run ends.
core::JobResult createThumbnails(const ThumbnailJob& job, core::JobHost& host);

// What a run tells when `movies` movies play only outside a browser (their picture needs a
// browser copy, and copies are off); seconds4k is their duration weighted by their pixels as a
// share of 4K, so that the cost can be named.
std::string outsideBrowserNote(int movies, double seconds4k);

}  // namespace quillaby::imaging
