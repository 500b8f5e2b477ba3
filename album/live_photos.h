#pragma once
// Live photos: a still and the few seconds of motion taken with it are one item of the album. A
// phone leaves them as a photo and a short movie of the same stem in one folder (IMG_0500.HEIC and
// IMG_0500.MOV), or as one JPEG that carries its movie after its picture (the MotionPhoto or
// MicroVideo marks of its XMP). The still keeps its cell, with a motion badge; a paired movie gets no cell of
// its own.
//
// Found once per job, from the photos' headers and the candidate movies' headers, together with
// how many photos carry their location, which the closing words tell.

#include <optional>
#include <string>
#include <vector>

#include "album/album_layout.h"
#include "imaging/photo_metadata.h"
#include "movies/movie_file.h"

namespace quillaby::album {

struct AlbumJob;

// A movie of the folder is a still's motion when it has the still's stem (letter case ignored), is
// of a kind whose frames are read (never a classic MPEG or AVI), and lasts at most this long or
// carries the content identifier of the still's maker note.
inline constexpr double kMotionSeconds = 4.0;

struct LivePhoto {
    std::string photo;  // the still's name
    std::string movie;  // the paired movie's name; empty when the still carries its movie
    std::optional<imaging::EmbeddedMovie> embedded;
    movies::MovieLink link = movies::MovieLink::Original;  // what a browser makes of the movie
};

// What a job knows of its photos besides their names.
struct PhotoFacts {
    bool read = false;  // set once found, so that a job run inside another looks only once
    std::vector<LivePhoto> live;
    int withLocation = 0;  // photos whose original carries GPS
};

// The job with its photo facts found and its paired movies taken out of its movies. Nothing is
// paired when the job lists the classic kinds only; locations are counted all the same.
AlbumJob withPhotoFacts(const AlbumJob& job);

// The pairing rule on names alone: the photo of `photos` (in list order, the first that fits)
// whose stem is the movie's, for a movie of a kind that may be a motion; nullopt for none.
std::optional<size_t> stillOf(const std::string& movie, const std::vector<std::string>& photos);

// The live photo of a still, or nullptr.
const LivePhoto* livePhotoOf(const PhotoFacts& facts, const std::string& photo);

// Where a live photo's motion plays from, as the page links it from the image folder (link form):
// the movie itself when a browser plays it, else its copy in the web folder when that is current;
// empty when neither (the still then shows without a badge).
std::string motionLink(const AlbumLayout& layout, const LivePhoto& live);

// What the closing words add when originals the album links carry their location; empty for none.
std::string locationNote(int photos);

}  // namespace quillaby::album
