#include "album/album_thumbnails.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "album/album_layout.h"
#include "album/current_thumbnails.h"
#include "album/index_image_source.h"
#include "album/web_pictures.h"
#include "core/file_kinds.h"
#include "imaging/index_image.h"
#include "imaging/thumbnail_freshness.h"

namespace quillaby::album {

bool isIndexImageCurrent(const AlbumJob& job, int longSide) {
    // A choice changed in the details, or a first photo gone, makes it again.
    const std::string& source = job.details.indexImageSource;
    if (!job.layout.collection || !isIndexImageSourceName(source)) return false;
    const std::string& target = job.layout.collection->indexImage;
    if (imaging::indexImageSourceName(target) != source) return false;
    const std::string path = job.imageFolder + source;
    return isPhotoPictureCurrent(source, path, target, {path}, longSide);
}

namespace {

// A live photo's motion that a browser cannot play as it is gets its copy, whatever the setting
// for movie copies says; a motion photo's movie is taken out of the photo.
void addMotionCopies(const AlbumJob& job, imaging::ThumbnailJob& thumbnails) {
    for (const LivePhoto& live : job.photoFacts.live) {
        const std::string& named = live.movie.empty() ? live.photo : live.movie;
        const std::string source = job.imageFolder + named;
        const std::string target = webMoviePath(job.layout, named);
        if (live.link == movies::MovieLink::Original && !live.embedded) continue;
        if (imaging::isMovieCopyCurrent(target, source)) continue;
        thumbnails.webMovies.push_back({named, source, target, true, live.embedded});
    }
}

}  // namespace

std::optional<imaging::ThumbnailJob> thumbnailJob(const AlbumJob& job) {
    const AlbumLayout& layout = job.layout;
    if (!layout.collection) return std::nullopt;

    imaging::ThumbnailJob thumbnails;
    thumbnails.thumbnailFolder = layout.thumbnailFolder;
    thumbnails.webFolder = layout.webFolder;
    thumbnails.sharpFolder = layout.sharpFolder;
    thumbnails.browserCopies = job.settings.movieCopies;
    thumbnails.photos.reserve(job.photos.size());
    const ThumbnailNames names(job.photos, job.movies);
    for (const std::string& name : job.photos) {
        const core::FileKind* kind = core::kindOfName(name);
        const bool displayCopy = kind && (kind->derived & core::kDisplayCopy);
        imaging::ThumbnailJob::Picture photo{name, job.imageFolder + name, thumbnailPath(layout, names, name),
                                             displayCopy ? displayCopyPath(layout, name) : "", ""};
        addWebPictures(job, names, displayCopy, photo);
        thumbnails.photos.push_back(std::move(photo));
    }
    for (const std::string& name : job.movies) {
        const core::FileKind* kind = core::kindOfName(name);
        const bool frame = kind && kind->reader == core::Reader::MovieFrame;
        const std::string movie = job.imageFolder + name;
        thumbnails.movies.push_back({name, moviePlaceholderPath(job.applicationFolder, name),
                                     thumbnailPath(layout, names, name), "", frame ? movie : ""});
        // A copy is costly (a browser copy takes seconds per second of movie), so one that is
        // current is kept even when every thumbnail is made again.
        if (kind && (kind->derived & core::kBrowserCopy) &&
            !imaging::isMovieCopyCurrent(webMoviePath(layout, name), movie))
            thumbnails.webMovies.push_back({name, movie, webMoviePath(layout, name), false, std::nullopt});
    }
    addMotionCopies(job, thumbnails);
    // A source that is no bare name of this folder's (withUsableIndexImageSource) makes nothing.
    const std::string source =
        isIndexImageSourceName(job.details.indexImageSource) ? job.details.indexImageSource : "";
    thumbnails.indexImage =
        imaging::IndexImageTarget{source, job.imageFolder + source, layout.collection->indexImage};
    thumbnails.damagedPlaceholder = damagedPhotoPath(job.applicationFolder);
    thumbnails.thumbnailSize = job.settings.thumbnailSize;
    thumbnails.indexImageLongSide = imaging::indexImageLongSide(job.settings.indexImageSize);
    if (job.keepCurrentThumbnails) {
        keepCurrentThumbnails(thumbnails, job.imageFolder, names.reclaimed(layout));
        if (!source.empty() && isIndexImageCurrent(job, thumbnails.indexImageLongSide))
            thumbnails.indexImage.reset();
    }
    return thumbnails;
}

namespace {

// One section of the run's message: its heading, the pictures named, and how many more there are.
std::string noteSection(const std::string& heading, const std::vector<core::PictureNote>& notes, int count) {
    std::string text = heading + "\n";
    for (const core::PictureNote& note : notes) text += "\n" + note.line();
    const size_t unnamed = static_cast<size_t>(count) - notes.size();
    if (unnamed > 0) text += "\n... and " + std::to_string(unnamed) + " more.";
    return text;
}

}  // namespace

std::string failureSummary(const std::string& imageFolder, const core::JobResult& result, size_t pictures) {
    const std::string folder = " of the folder \"" + lastName(imageFolder) + "\"";
    std::vector<std::string> sections;
    if (result.failedThumbnails > 0)
        sections.push_back(noteSection(std::to_string(result.failedThumbnails) + " of " +
                                           std::to_string(pictures) + " pictures" + folder +
                                           " have no thumbnail of their own:",
                                       result.failureNotes, result.failedThumbnails));
    if (!result.damageNotes.empty()) {
        const int damaged = result.damagedPictures;
        sections.push_back(
            noteSection(std::to_string(damaged) + (damaged == 1 ? " picture" : " pictures") + folder +
                            (damaged == 1 ? " is damaged and shows" : " are damaged and show") +
                            " only what could be read:",
                        result.damageNotes, damaged));
    }
    if (!result.indexImageFailure.empty())
        sections.push_back("The album's index image was not saved:\n" + result.indexImageFailure);
    std::string text;
    for (const std::string& section : sections) text += (text.empty() ? "" : "\n\n") + section;
    return text;
}

core::JobResult createThumbnails(const AlbumJob& requested, core::JobHost& host, AbandonedFiles abandoned,
                                 std::string* summary) {
    if (!requested.detailsError.empty()) return unreadableDetailsStop(requested, host);
    const AlbumJob job = withPhotoFacts(withUsableIndexImageSource(requested, host));
    const auto thumbnails = thumbnailJob(job);
    if (!thumbnails) return noCollectionStop(host);
    if (abandoned == AbandonedFiles::Remove) removeAbandonedFiles(job.layout);
    const ThumbnailNames names(job.photos, job.movies);
    const core::FileNames reclaimed = names.reclaimed(job.layout);
    core::JobResult result = imaging::createThumbnails(*thumbnails, host);
    if (result.completed()) sweepAbandonedPictures(job);
    // One message for the whole run, however many pictures failed or are damaged; each was
    // reported on its own through host.pictureFailed or host.pictureDamaged as it happened.
    if (!result.completed()) return result;
    // A distinct thumbnail outlives the collision that called for it, and no page links it; it
    // goes once the picture's usual thumbnail has been made again (a cancelled run keeps it, so
    // that the next update still knows that thumbnail is not the picture's own).
    for (const std::string& name : reclaimed) {
        std::error_code ignored;
        std::filesystem::remove(names.distinctPath(job.layout, name), ignored);
    }
    std::string told =
        failureSummary(job.imageFolder, result, thumbnails->photos.size() + thumbnails->movies.size());
    if (summary)
        *summary = std::move(told);
    else if (!told.empty())
        host.showWarning(told);
    return result;
}

}  // namespace quillaby::album
