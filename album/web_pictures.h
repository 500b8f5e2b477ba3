#pragma once
// The pictures an album makes for its viewers beside the thumbnails (imaging/photo_pictures.h):
// a sharp thumbnail of every photo with the pixels for one, and a web copy of every photo larger
// than the viewer needs. Both are made with the phone kinds only, so that the classic kinds alone
// give what they always gave; web copies can be switched off.

#include <optional>
#include <string>

#include "album/album_job.h"
#include "album/album_layout.h"
#include "imaging/thumbnail_generator.h"

namespace quillaby::album {

// Sets the sharp thumbnail's and the web copy's paths of a photo's entry in the thumbnail job, as
// the job's settings ask. A photo with a display copy (HEIC) has that as its web copy.
void addWebPictures(const AlbumJob& job, const ThumbnailNames& names, bool hasDisplayCopy,
                    imaging::ThumbnailJob::Picture& photo);

// Whether an entry's sharp thumbnail and web copy are what making them again would give: each is
// current (newer than the photo, of its size), or absent where the photo, by its header, is too
// small for one.
bool areWebPicturesCurrent(const imaging::ThumbnailJob::Picture& photo, int thumbnailSize);

// Removes from the web folder the copies (*.jpg) and from the sharp folder the thumbnails that no
// photo of the folder would make: what is left of photos deleted or renamed. Movie copies and
// anything not named as ours are left alone.
void sweepAbandonedPictures(const AlbumJob& job);

// What the album page tells its viewer of a photo: the links (link form, from the image folder)
// of its current sharp thumbnail and web copy; empty where there is none.
struct WebPictureLinks {
    std::string sharpThumbnail;
    std::string webCopy;
};
WebPictureLinks webPictureLinks(const AlbumJob& job, const ThumbnailNames& names, const std::string& name,
                                const std::string& nameLink);

}  // namespace quillaby::album
