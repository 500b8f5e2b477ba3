#include "album/current_thumbnails.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "album/web_pictures.h"
#include "core/file_kinds.h"
#include "imaging/thumbnail_freshness.h"

namespace quillaby::album {
namespace {

// Runs check(i) for every i below count on a few threads. The checks wait on the file system
// more than they compute, so a handful of threads helps even on a small machine.
template <typename Check>
void forEachIndex(size_t count, Check check) {
    constexpr size_t kPerThread = 256;
    const size_t threads = std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u),
                                            (count + kPerThread - 1) / kPerThread);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) check(i);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the rest
        }
    }
    work();
    for (auto& helper : helpers) helper.join();
}

bool isCurrent(const imaging::ThumbnailJob::Picture& one, bool photo, const std::string& imageFolder,
               int longSide) {
    // A movie's poster frame, made from the movie alone.
    if (!one.movie.empty()) return imaging::isPictureCurrent(one.target, {one.movie}, longSide);
    // A movie's picture is its placeholder; the thumbnail must be newer than the movie too.
    if (!photo)
        return imaging::isThumbnailCurrent(one.target, one.source, {imageFolder + one.name, one.source},
                                           longSide);
    // A HEIC's display copy must be current too, as both are made from one decode.
    return isPhotoPictureCurrent(one.name, one.source, one.target, {one.source}, longSide) &&
           (one.displayCopy.empty() || imaging::isPictureCurrent(one.displayCopy, {one.source}, 0)) &&
           areWebPicturesCurrent(one, longSide);
}

}  // namespace

bool isPhotoPictureCurrent(const std::string& name, const std::string& source, const std::string& target,
                           const std::vector<std::string>& madeFrom, int longSide) {
    const core::FileKind* kind = core::kindOfName(name);
    if (kind && !kind->classic) return imaging::isPictureCurrent(target, madeFrom, longSide);
    return imaging::isThumbnailCurrent(target, source, madeFrom, longSide);
}

void keepCurrentThumbnails(imaging::ThumbnailJob& thumbnails, const std::string& imageFolder,
                           const std::vector<std::string>& remade) {
    using Picture = imaging::ThumbnailJob::Picture;
    const size_t photoCount = thumbnails.photos.size();
    const size_t total = photoCount + thumbnails.movies.size();
    auto picture = [&](size_t i) -> Picture& {
        return i < photoCount ? thumbnails.photos[i] : thumbnails.movies[i - photoCount];
    };

    std::unordered_map<std::string, int> sharers;
    sharers.reserve(total);
    for (size_t i = 0; i < total; ++i) ++sharers[picture(i).target];

    // One byte per picture, not vector<bool>: the threads write neighbouring entries.
    std::vector<char> current(total, 0);
    const int longSide = thumbnails.thumbnailSize;
    forEachIndex(total, [&](size_t i) {
        const Picture& one = picture(i);
        if (sharers.find(one.target)->second != 1 ||
            std::find(remade.begin(), remade.end(), one.name) != remade.end())
            return;
        current[i] = isCurrent(one, i < photoCount, imageFolder, longSide);
    });

    std::vector<Picture> photos;
    std::vector<Picture> movies;
    for (size_t i = 0; i < total; ++i)
        (current[i] ? thumbnails.kept : i < photoCount ? photos : movies).push_back(std::move(picture(i)));
    thumbnails.photos = std::move(photos);
    thumbnails.movies = std::move(movies);
}

}  // namespace quillaby::album
