/*
 * Pairs stills with their motion clips. withPhotoFacts reads each photo's metadata once and
 * records photos that carry an embedded movie. It then matches separate movie files to photos by
 * stem and drops the paired movies from the job's movie list. Pairing happens only with
 * settings.newKinds, and photoFacts.read makes a second call return the job unchanged. livePhotoOf
 * and motionLink later find a photo's pairing and the link to its clip.
 */
#include "album/live_photos.h"

#include <algorithm>

#include "album/album_job.h"
#include "album/html_names.h"
#include "core/file_kinds.h"
#include "core/file_names.h"
#include "imaging/thumbnail_freshness.h"

namespace quillaby::album {
namespace {

std::string_view stemOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Only non-classic movie kinds whose picture comes from a movie frame can be a motion clip.
bool mayBeMotion(const std::string& movie) {
    const core::FileKind* kind = core::kindOfName(movie);
    return kind && !kind->classic && kind->media == core::Media::Movie &&
           kind->reader == core::Reader::MovieFrame;
}

}  // namespace

// The first photo in list order whose stem equals the movie's, ignoring case, and whose name is
// longer than that stem. So IMG_1.MOV matches img_1.heic but not a photo named just IMG_1.
std::optional<size_t> stillOf(const std::string& movie, const std::vector<std::string>& photos) {
    if (!mayBeMotion(movie)) return std::nullopt;
    const std::string_view stem = stemOf(movie);
    for (size_t i = 0; i < photos.size(); ++i)
        if (photos[i].size() > stem.size() && core::equalsIgnoringCase(stemOf(photos[i]), stem)) return i;
    return std::nullopt;
}

AlbumJob withPhotoFacts(const AlbumJob& requested) {
    AlbumJob job = requested;
    if (job.photoFacts.read) return job;
    job.photoFacts.read = true;
    const bool pair = job.settings.newKinds;

    // A photo's header says where it was taken and whether it carries its movie.
    std::vector<bool> live(job.photos.size(), false);
    std::vector<std::string> identifiers(job.photos.size());
    for (size_t i = 0; i < job.photos.size(); ++i) {
        const auto metadata = imaging::readPhotoMetadata(job.imageFolder + job.photos[i]);
        if (!metadata) continue;  // the thumbnail step tells what is wrong with it
        if (metadata->location) ++job.photoFacts.withLocation;
        identifiers[i] = metadata->contentIdentifier;
        if (!metadata->movie || !pair) continue;
        // Its own movie comes first: a still that carries one is paired with no other.
        live[i] = true;
        job.photoFacts.live.push_back({job.photos[i], "", metadata->movie, movies::MovieLink::BrowserCopy});
    }

    if (!pair) return job;
    std::vector<std::string> movies;
    for (const std::string& movie : job.movies) {
        const auto still = stillOf(movie, job.photos);
        // A still already paired, by its embedded movie or an earlier file, keeps that pairing,
        // and this movie stays a plain movie.
        if (still && !live[*still]) {
            // Only the header is read: the duration and what a browser makes of the picture.
            const auto file = movies::MovieFile::open(job.imageFolder + movie);
            const double seconds = file ? (*file)->facts().seconds : 0;
            const bool shared = file && !identifiers[*still].empty() &&
                                imaging::movieContentIdentifier(**file) == identifiers[*still];
            // The movie needs a video stream plus either a duration within kMotionSeconds (5 ms
            // slack) or the photo's content identifier. An unopenable file stays a plain movie.
            if (file && (*file)->videoStream() >= 0 &&
                ((seconds > 0 && seconds <= kMotionSeconds + 0.005) || shared)) {
                live[*still] = true;
                job.photoFacts.live.push_back(
                    {job.photos[*still], movie, std::nullopt, (*file)->facts().link});
                continue;
            }
        }
        movies.push_back(movie);
    }
    job.movies = std::move(movies);
    return job;
}

const LivePhoto* livePhotoOf(const PhotoFacts& facts, const std::string& photo) {
    const auto found = std::find_if(facts.live.begin(), facts.live.end(),
                                    [&](const LivePhoto& live) { return live.photo == photo; });
    return found == facts.live.end() ? nullptr : &*found;
}

std::string motionLink(const AlbumLayout& layout, const LivePhoto& live) {
    // An original link points at the movie itself. Otherwise the web copy is linked, named after
    // the movie or, for an embedded clip, after the photo, but only while it is current; an empty
    // string means no link.
    if (!live.movie.empty() && live.link == movies::MovieLink::Original) return htmlNameLink(live.movie);
    const std::string& named = live.movie.empty() ? live.photo : live.movie;
    if (!imaging::isMovieCopyCurrent(webMoviePath(layout, named), layout.imageFolder + named)) return {};
    return webMovieLink(layout, htmlNameLink(named));
}

std::string locationNote(int photos) {
    // A count of zero or less gives no note.
    if (photos <= 0) return {};
    return photos == 1
               ? "1 photo carries its location; the album links the original."
               : std::to_string(photos) + " photos carry their location; the album links the originals.";
}

}  // namespace quillaby::album
