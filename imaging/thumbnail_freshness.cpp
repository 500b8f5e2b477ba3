/*
 * Decides whether a stored JPEG thumbnail, display copy or movie copy is still current. A copy is
 * current only when it is a regular file modified strictly later than the last change of every
 * file it was made from; a JPEG must also be complete and have the expected frame size. Times come
 * from lstat and stat, sizes from the JPEG header or readImageSize.
 */
#include "imaging/thumbnail_freshness.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/file_kinds.h"
#include "core/pixel_size.h"
#include "imaging/display_copy.h"
#include "imaging/file_window.h"
#include "imaging/jpeg_header.h"

namespace quillaby::imaging {
namespace {

bool isLater(const timespec& a, const timespec& b) {
    // Seconds decide first and nanoseconds only break a tie; equal times are not later.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The last change of a file: the latest of the modification and status-change times of the name
// itself (a symbolic link replaced) and of what it names.
std::optional<timespec> lastChange(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    // The status-change time is counted too, since a rename or a replaced file moves it while the
    // modification time may stay.
    timespec latest = isLater(info.st_ctim, info.st_mtim) ? info.st_ctim : info.st_mtim;
    if (S_ISLNK(info.st_mode)) {
        // A dangling link gives nullopt, which makes newerThanAll fail.
        if (::stat(path.c_str(), &info) != 0) return std::nullopt;
        for (const timespec& time : {info.st_mtim, info.st_ctim})
            if (isLater(time, latest)) latest = time;
    }
    return latest;
}

bool newerThanAll(const struct stat& info, const std::vector<std::string>& madeFrom) {
    for (const std::string& source : madeFrom) {
        const auto changed = lastChange(source);
        // A missing source, or one changed at the same instant as the copy, makes the copy stale;
        // an empty madeFrom list passes.
        if (!changed || !isLater(info.st_mtim, *changed)) return false;
    }
    return true;
}

// The frame size of a complete JPEG file not older than madeFrom; nullopt otherwise.
std::optional<core::PixelSize> currentJpegSize(const std::string& path,
                                               const std::vector<std::string>& madeFrom) {
    FileWindow file(path);
    if (!file) return std::nullopt;
    struct stat info {};
    // Under 4 bytes a file cannot hold both a start marker and an end marker.
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 4) return std::nullopt;
    if (!newerThanAll(info, madeFrom)) return std::nullopt;
    const auto header = JpegHeader::read(file, JpegHeader::Segments::FrameAndOrientation);
    if (!header) return std::nullopt;
    const unsigned char* end = file.at(info.st_size - 2, 2);
    // The last two bytes must be the JPEG end-of-image marker, so a file cut short is never taken
    // as current.
    if (!end || end[0] != 0xff || end[1] != 0xd9) return std::nullopt;
    return core::PixelSize{header->width, header->height};
}

}  // namespace

bool isPictureCurrent(const std::string& picture, const std::vector<std::string>& madeFrom, int longSide) {
    const auto size = currentJpegSize(picture, madeFrom);
    if (!size) return false;
    const int longer = std::max(size->width, size->height);
    // With longSide set, the long side must match it exactly; with 0 or less, any long side from 1
    // to kDisplayCopyLongSide passes.
    return longSide > 0 ? longer == longSide : longer > 0 && longer <= kDisplayCopyLongSide;
}

bool isMovieCopyCurrent(const std::string& copy, const std::string& movie) {
    struct stat info {};
    // stat follows a link, and an empty file never counts as current.
    if (::stat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return false;
    return newerThanAll(info, {movie});
}

std::optional<core::PixelSize> uprightImageSize(const std::string& path) {
    FileWindow file(path);
    if (!file) return std::nullopt;
    const unsigned char* magic = file.at(0, 3);
    if (magic && core::sniffContent(magic, 3) == core::Content::Jpeg) {
        const auto header = JpegHeader::read(file, JpegHeader::Segments::FrameAndOrientation);
        if (!header || header->width <= 0 || header->height <= 0) return std::nullopt;
        // EXIF orientations 5 to 8 include a quarter turn, so width and height swap: 4000 x 3000
        // with orientation 6 gives 3000 x 4000.
        if (header->orientation >= 5) return core::PixelSize{header->height, header->width};
        return core::PixelSize{header->width, header->height};
    }
    // Other formats carry no orientation the thumbnail makers apply.
    auto size = readImageSize(file, path);
    if (!size) return std::nullopt;
    return *size;
}

bool isThumbnailCurrent(const std::string& thumbnail, const std::string& picture,
                        const std::vector<std::string>& madeFrom, int longSide) {
    const auto size = currentJpegSize(thumbnail, madeFrom);
    if (!size) return false;
    const auto upright = uprightImageSize(picture);
    // Current only when the thumbnail's size equals what fitLongSide gives for the upright picture
    // at longSide.
    return upright && fitLongSide(*upright, longSide) == *size;
}

}  // namespace quillaby::imaging
