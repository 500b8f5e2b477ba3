#include "album/album_thumbnails.h"

#include "album/current_thumbnails.h"
#include "album/workspace.h"

namespace quillaby::album {

std::optional<imaging::ThumbnailJob> thumbnailJob(const AlbumJob& job) {
    const std::string indexImage = indexImagePath(job.imageFolder);
    if (indexImage.empty()) return std::nullopt;

    imaging::ThumbnailJob thumbnails;
    thumbnails.thumbnailFolder = thumbnailFolder(job.imageFolder);
    thumbnails.photos.reserve(job.photos.size());
    for (const std::string& name : job.photos)
        thumbnails.photos.push_back({name, job.imageFolder + name, thumbnailPath(job.imageFolder, name)});
    for (const std::string& name : job.movies)
        thumbnails.movies.push_back(
            {name, moviePlaceholderPath(job.applicationFolder, name), thumbnailPath(job.imageFolder, name)});
    const std::string& source = job.details.indexImageSource;
    thumbnails.indexImage = imaging::IndexImageTarget{source, job.imageFolder + source, indexImage};
    thumbnails.damagedPlaceholder = damagedPhotoPath(job.applicationFolder);
    thumbnails.thumbnailSize = job.settings.thumbnailSize;
    thumbnails.indexImageLongSide = imaging::indexImageLongSide(job.settings.indexImageSize);
    if (job.keepCurrentThumbnails) keepCurrentThumbnails(thumbnails, job.imageFolder);
    return thumbnails;
}

std::string failureSummary(const std::string& imageFolder, const core::JobResult& result, size_t pictures) {
    std::string text = std::to_string(result.failedThumbnails) + " of " + std::to_string(pictures) +
                       " pictures of the folder \"" + lastName(imageFolder) +
                       "\" have no thumbnail of their own:\n";
    for (const std::string& note : result.failureNotes) text += "\n" + note;
    const size_t unnamed = static_cast<size_t>(result.failedThumbnails) - result.failureNotes.size();
    if (unnamed > 0) text += "\n... and " + std::to_string(unnamed) + " more.";
    return text;
}

core::JobResult createThumbnails(const AlbumJob& job, core::JobHost& host, AbandonedFiles abandoned) {
    const auto thumbnails = thumbnailJob(job);
    if (!thumbnails) return noCollectionStop(host);
    if (abandoned == AbandonedFiles::Remove) removeAbandonedFiles(job.imageFolder);
    core::JobResult result = imaging::createThumbnails(*thumbnails, host);
    // One message for the whole run, however many pictures failed; each was reported on its own
    // through host.pictureFailed as it happened.
    if (result.completed() && result.failedThumbnails > 0)
        host.showWarning(
            failureSummary(job.imageFolder, result, thumbnails->photos.size() + thumbnails->movies.size()));
    return result;
}

}  // namespace quillaby::album
