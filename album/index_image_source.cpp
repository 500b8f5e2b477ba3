/*
 * Checks the name chosen for an album's index image and replaces an unusable one, falling back to
 * the first photo whose name fits on one line of info.txt.
 */
#include "album/index_image_source.h"

namespace quillaby::album {

namespace {

bool infoLineCanHold(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

std::optional<size_t> defaultIndexImagePhoto(const std::vector<std::string>& photos) {
    for (size_t i = 0; i < photos.size(); ++i)
        if (infoLineCanHold(photos[i])) return i;
    return std::nullopt;
}

bool isIndexImageSourceName(std::string_view name) {
    // The NUL in the search set needs the explicit length 2; a plain literal would end before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos && infoLineCanHold(name);
}

AlbumJob withUsableIndexImageSource(const AlbumJob& job, core::JobHost& host) {
    AlbumJob usable = job;
    std::string& source = usable.details.indexImageSource;
    if (source.empty() || isIndexImageSourceName(source)) return usable;
    const auto first = defaultIndexImagePhoto(job.photos);
    host.showWarning("The index image source \"" + source + "\" is not a photo of this folder. " +
                     (first ? "The first photo, " + job.photos[*first] + ", is used instead."
                            : "No index image is made."));
    // An empty source here means no index image, matching the warning's second wording.
    source = first ? job.photos[*first] : std::string();
    return usable;
}

}  // namespace quillaby::album
