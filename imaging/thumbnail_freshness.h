#pragma once
#include <optional>
#include <string>
#include <vector>

#include "imaging/image_size.h"

namespace quillaby::imaging {

// Whether a thumbnail file already holds what making it again would write, told from file times
// and headers alone (no picture is decoded). A thumbnail is current when all of these hold:
//   - it is a regular file holding a complete JPEG (it ends with the end-of-image marker);
//   - its pixel size is exactly what `longSide` gives for the upright size of `picture` (the
//     file it is made from: a photo, or a movie's placeholder);
//   - it was last modified strictly after the last change of every file in `madeFrom` (the
//     picture, and for a movie the movie too): the later of its modification and status-change
//     times, of a symbolic link and of what it points to. A photo replaced by an older copy
//     keeps its old modification time but gets a new status-change time, so it is redone.
// Equal times count as a change: the clock's resolution cannot tell which came first. Anything
// that cannot be read counts as not current, so the thumbnail is made again.
bool isThumbnailCurrent(const std::string& thumbnail, const std::string& picture,
                        const std::vector<std::string>& madeFrom, int longSide);

// The same for a picture whose upright size cannot be told from headers alone (a HEIC photo, a
// movie's poster frame): its longer side must be exactly longSide; with longSide 0, at most the
// display copy's long side (display_copy.h).
bool isPictureCurrent(const std::string& picture, const std::vector<std::string>& madeFrom, int longSide);

// Whether a movie's copy for browsers is current: a regular file, not empty, modified strictly
// after the last change of the movie. Copies are written whole under a temporary name and renamed,
// so one that exists is complete.
bool isMovieCopyCurrent(const std::string& copy, const std::string& movie);

// The size a picture stands upright in: its stored size, with the sides swapped when a JPEG's
// EXIF orientation turns it by a quarter. Read from the header only; nullopt when it cannot be
// told.
std::optional<PixelSize> uprightImageSize(const std::string& path);

}  // namespace quillaby::imaging
