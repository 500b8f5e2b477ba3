#include "album/current_thumbnails.h"

#include <unordered_map>
#include <vector>

#include "imaging/thumbnail_freshness.h"

namespace quillaby::album {

void keepCurrentThumbnails(imaging::ThumbnailJob& thumbnails, const std::string& imageFolder) {
    std::unordered_map<std::string, int> sharers;
    sharers.reserve(thumbnails.photos.size() + thumbnails.movies.size());
    for (const auto& photo : thumbnails.photos) ++sharers[photo.target];
    for (const auto& movie : thumbnails.movies) ++sharers[movie.target];

    const int longSide = thumbnails.thumbnailSize;
    auto sortOut = [&](std::vector<imaging::ThumbnailJob::Picture>& pictures, bool movies) {
        std::vector<imaging::ThumbnailJob::Picture> toMake;
        for (auto& picture : pictures) {
            const bool current =
                sharers[picture.target] == 1 &&
                (movies ? imaging::isThumbnailCurrent(picture.target, picture.source,
                                                      {imageFolder + picture.name, picture.source}, longSide)
                        : imaging::isThumbnailCurrent(picture.target, picture.source, {picture.source}, longSide));
            (current ? thumbnails.kept : toMake).push_back(std::move(picture));
        }
        pictures = std::move(toMake);
    };
    sortOut(thumbnails.photos, false);
    sortOut(thumbnails.movies, true);
}

}  // namespace quillaby::album
