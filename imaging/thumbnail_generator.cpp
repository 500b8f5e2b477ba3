#include "imaging/thumbnail_generator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <thread>

#include "imaging/image_size.h"
#include "imaging/index_image.h"
#include "imaging/memory_gate.h"
#include "imaging/picture_batch.h"
#include "imaging/thumbnail_geometry.h"
#include "imaging/thumbnail_maker.h"

namespace quillaby::imaging {
namespace {

constexpr const char* kSaveFailed = "Failed to save to JPG";

// Whole part of 100 * ((i + 1) / n), the quotient taken first in double precision.
int percentOf(size_t i, size_t n) {
    return static_cast<int>(100.0 * (static_cast<double>(i + 1) / static_cast<double>(n)));
}

// One worker per core, at most eight: each holds a photo file and its decode, so the cap keeps
// memory modest on machines with many cores.
unsigned workerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

bool isAviName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".avi";
}

// Writes one finished picture to its thumbnail path, or reports why there is none. A photo that
// could not be made gets the substitute when there is one; otherwise it leaves no thumbnail, as an
// older file of that name would show a stale picture.
void deliver(const EncodedPicture& picture, const std::string& sourcePath, const std::string& target,
             album::JobHost& host, album::JobResult& result, const EncodedPicture* substitute = nullptr) {
    if (!picture.ok()) {
        host.pictureFailed(sourcePath, picture.error);
        ++result.failedPictures;
        if (substitute && substitute->ok()) {
            if (!writeFileReplacing(target, substitute->jpeg)) host.showWarning(kSaveFailed);
            return;
        }
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        return;
    }
    if (!picture.warning.empty()) host.showWarning(sourcePath + ": " + picture.warning);
    if (!writeFileReplacing(target, picture.jpeg)) {
        host.showWarning(kSaveFailed);
        ++result.failedPictures;
    }
}

album::JobResult cancelled(album::JobResult result) {
    result.status = album::JobResult::Status::Cancelled;
    result.reason = "Cancelled.";
    return result;
}

}  // namespace

album::JobResult createThumbnails(const ThumbnailJob& job, album::JobHost& host) {
    initImaging(nullptr);
    album::JobResult result;
    // Declared before the workers, so it runs after they are gone, however the job ends.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { MemoryGate::releaseParkedMemory(); }
    } releaseAtEnd;
    const std::string thumbnailFolder = job.imageFolder + "index/";

    host.setProgressStatus("Creating Thumbnails...");
    host.doPercent(0);
    std::error_code ignored;
    std::filesystem::create_directory(thumbnailFolder, ignored);
    host.pumpEvents();

    // The workers make the photos' thumbnails and, as one more entry after them, the index
    // image, which is then ready when its turn comes after the movies.
    const size_t photoCount = job.photos.size();
    const std::string indexSource = job.imageFolder + job.indexImageSource;
    std::vector<PictureBatch::Entry> entries;
    entries.reserve(photoCount + 1);
    for (const auto& name : job.photos) entries.push_back({job.imageFolder + name, job.thumbnailSize});
    const bool indexAhead = !job.indexImageSource.empty();
    if (indexAhead) entries.push_back({indexSource, indexImageLongSide(job.indexImageSize)});
    std::optional<PictureBatch> batch;
    if (!entries.empty()) batch.emplace(std::move(entries), workerCount());

    // The substitute for photos that cannot be decoded, made when the first one is met.
    ThumbnailMaker maker;
    std::optional<EncodedPicture> substitute;
    for (size_t i = 0; i < photoCount; ++i) {
        const std::string& name = job.photos[i];
        host.setProgressStatus("Creating Thumbnails... " + name);
        EncodedPicture picture = batch->take(i);
        if (!picture.ok() && !substitute && !job.damagedPlaceholder.empty())
            substitute = maker.make(job.damagedPlaceholder, job.thumbnailSize);
        deliver(picture, job.imageFolder + name, thumbnailFolder + thumbnailName(name), host, result,
                substitute ? &*substitute : nullptr);
        host.doPercent(percentOf(i, photoCount));
        host.pumpEvents();
        if (host.cancelRequested()) return cancelled(result);
    }

    // Every movie of a kind gets the same picture, so each placeholder is scaled once.
    std::optional<EncodedPicture> aviPicture;
    std::optional<EncodedPicture> mpegPicture;
    const size_t movieCount = job.movies.size();
    for (size_t j = 0; j < movieCount; ++j) {
        const std::string& name = job.movies[j];
        host.setProgressStatus("Creating Movie Placeholders... " + name);
        const bool avi = isAviName(name);
        const std::string placeholder = job.applicationFolder + (avi ? "/AVI.jpg" : "/MPEG.jpg");
        auto& picture = avi ? aviPicture : mpegPicture;
        if (!picture) picture = maker.make(placeholder, job.thumbnailSize);
        deliver(*picture, placeholder, thumbnailFolder + thumbnailName(name), host, result);
        host.doPercent(percentOf(j, movieCount));
        host.pumpEvents();
        if (host.cancelRequested()) return cancelled(result);
    }

    // The index image is a step of its own: its failure does not change this job's outcome.
    createIndexImage(indexSource, job.indexImageSize, host, [&] {
        return indexAhead ? batch->take(photoCount) : EncodedPicture::failed("no index image source");
    });

    host.setMainStatus("Thumbnails created!");
    host.pumpEvents();
    return result;
}

}  // namespace quillaby::imaging
