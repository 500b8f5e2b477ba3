/*
 * Works out, checks and links the two extra pictures of a photo: a sharp thumbnail, made whenever
 * the phone kinds are on, and a web copy, made when web copies are on as well. addWebPictures puts
 * their paths into a photo's entry in the thumbnail job. areWebPicturesCurrent checks that entry
 * before anything is made again. webPictureLinks gives the page a link only to files that are
 * current. sweepAbandonedPictures deletes the .jpg files in the web and sharp folders that no
 * listed photo would produce.
 */
#include "album/web_pictures.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "album/album_layout.h"
#include "album/html_names.h"
#include "core/file_kinds.h"
#include "imaging/photo_pictures.h"
#include "imaging/thumbnail_freshness.h"

namespace quillaby::album {
namespace {

bool makesSharpThumbnails(const Settings& settings) { return settings.newKinds; }
// Web copies need both flags, so turning off newKinds also turns off web copies, whatever
// webCopies says.
bool makesWebCopies(const Settings& settings) { return settings.newKinds && settings.webCopies; }

// Files of folder whose names end in `suffix`, matched exactly as ours are written.
void removeAllBut(const std::string& folder, const std::set<std::string>& keep, const std::string& suffix) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that cannot be listed, for example one that was never created, is left alone
    // without an error.
    if (error) return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // A name no longer than the suffix is skipped, so a file named just ".jpg" is never
        // removed.
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Folders and anything whose type cannot be read are kept, as are names in keep, which are
        // compared exactly.
        if (keep.count(name) || !entry.is_regular_file(error)) continue;
        // A file that cannot be removed is skipped quietly; the error code keeps this from
        // throwing.
        std::filesystem::remove(entry.path(), error);
    }
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

void addWebPictures(const AlbumJob& job, const ThumbnailNames& names, bool hasDisplayCopy,
                    imaging::ThumbnailJob::Picture& photo) {
    if (makesSharpThumbnails(job.settings))
        photo.sharpThumbnail = sharpThumbnailPath(job.layout, names, photo.name);
    if (makesWebCopies(job.settings) && !hasDisplayCopy)
        photo.webCopy = displayCopyPath(job.layout, photo.name);
}

bool areWebPicturesCurrent(const imaging::ThumbnailJob::Picture& photo, int thumbnailSize) {
    // Outer optional: whether the header has been read yet. Inner optional: whether the header
    // could be read at all.
    std::optional<std::optional<core::PixelSize>> size;  // read once, when needed
    auto upright = [&] {
        if (!size) size = imaging::uprightImageSize(photo.source);
        return *size;
    };
    auto current = [&](const std::string& path, int longSide, bool (*gets)(core::PixelSize, int)) {
        // An empty path means this picture was not asked for, so it counts as current.
        if (path.empty()) return true;
        // The web copy passes 0 as its long side, so only its age against the photo counts, not
        // its size.
        if (core::fileExists(path)) return imaging::isPictureCurrent(path, {photo.source}, longSide);
        const auto photoSize = upright();
        // A missing picture is fine only when the header can be read and says the photo is too
        // small to get one; a photo whose header cannot be read is never current.
        return photoSize && !gets(*photoSize, thumbnailSize);
    };
    // Because && short-circuits, the web copy and the header are looked at only when the sharp
    // thumbnail has already passed.
    return current(photo.sharpThumbnail, imaging::sharpLongSide(thumbnailSize),
                   imaging::getsSharpThumbnail) &&
           current(photo.webCopy, 0,
                   [](core::PixelSize photoSize, int) { return imaging::getsWebCopy(photoSize); });
}

void sweepAbandonedPictures(const AlbumJob& job) {
    // With the classic kinds alone the folder's phone photos are not listed: nothing is swept.
    if (!job.settings.newKinds) return;
    std::set<std::string> copies;
    std::set<std::string> sharp;
    const ThumbnailNames names(job.photos, job.movies);
    for (const std::string& name : job.photos) {
        // Display copies keep the full name, so IMG_1.HEIC is kept as IMG_1.HEIC.jpg, while movie
        // copies (.mp4) never match the ".jpg" suffix.
        copies.insert(fileNameOf(displayCopyPath(job.layout, name)));
        sharp.insert(fileNameOf(sharpThumbnailPath(job.layout, names, name)));
    }
    removeAllBut(job.layout.webFolder, copies, ".jpg");
    removeAllBut(job.layout.sharpFolder, sharp, ".jpg");
}

WebPictureLinks webPictureLinks(const AlbumJob& job, const ThumbnailNames& names, const std::string& name,
                                const std::string& nameLink) {
    WebPictureLinks links;
    const core::FileKind* kind = core::kindOfName(name);
    // Unknown kinds and movies get both links empty.
    if (!kind || kind->media != core::Media::Photo) return links;
    const std::string source = job.imageFolder + name;
    const int thumbnailSize = job.settings.thumbnailSize;
    // A link is given only when the file exists and is current, so a page never points at a stale
    // or missing picture.
    if (makesSharpThumbnails(job.settings) &&
        imaging::isPictureCurrent(sharpThumbnailPath(job.layout, names, name), {source},
                                  imaging::sharpLongSide(thumbnailSize)))
        links.sharpThumbnail = sharpThumbnailLink(job.layout, htmlNameLink(names.of(name)));
    // A display copy is the cell's own link already.
    if (makesWebCopies(job.settings) && !(kind->derived & core::kDisplayCopy) &&
        imaging::isPictureCurrent(displayCopyPath(job.layout, name), {source}, 0))
        links.webCopy = displayCopyLink(job.layout, nameLink);
    return links;
}

}  // namespace quillaby::album
