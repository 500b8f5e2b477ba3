#include "imaging/thumbnail_generator.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "core/background_writer.h"
#include "core/progress_percent.h"
#include "imaging/memory_gate.h"
#include "imaging/picture_batch.h"
#include "imaging/thumbnail_maker.h"

namespace quillaby::imaging {
namespace {

// One worker per core, at most eight: each holds a photo file and its decode, so the cap keeps
// memory modest on machines with many cores.
unsigned workerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// What a queued write was for, carried as its tag.
enum WriteKind : size_t { kThumbnail, kSubstitute, kRemoval };

std::string bytesOf(const EncodedPicture& picture) {
    return {reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()};
}

// Queues one finished picture for its thumbnail path, or reports why there is none. A photo that
// could not be made gets the substitute when there is one; otherwise it leaves no thumbnail, as an
// older file of that name would show a stale picture.
void deliver(const EncodedPicture& picture, const std::string& sourcePath, const std::string& target,
             core::JobHost& host, core::JobResult& result, core::BackgroundWriter& writer,
             const EncodedPicture* substitute = nullptr) {
    if (!picture.ok()) {
        host.pictureFailed(sourcePath, picture.error);
        ++result.failedPictures;
        if (substitute && substitute->ok())
            writer.write(target, bytesOf(*substitute), kSubstitute);
        else
            writer.remove(target, kRemoval);
        return;
    }
    if (!picture.warning.empty()) host.showWarning(sourcePath + ": " + picture.warning);
    writer.write(target, bytesOf(picture), kThumbnail);
}

// Counts the writes finished so far; a thumbnail that could not be saved is a failed picture. A
// removal that fails leaves nothing worse than before, so it goes unreported.
void collect(core::BackgroundWriter& writer, core::JobHost& host, core::JobResult& result) {
    for (const auto& outcome : writer.finished()) {
        if (outcome.tag == kRemoval) continue;
        if (outcome.status.ok()) {
            if (outcome.tag == kThumbnail) ++result.thumbnailsMade;
            continue;
        }
        host.showWarning(kSaveFailedMessage);
        if (outcome.tag == kThumbnail) ++result.failedPictures;
    }
}

void finishWrites(core::BackgroundWriter& writer, core::JobHost& host, core::JobResult& result) {
    writer.wait();
    collect(writer, host, result);
}

core::JobResult cancelled(core::JobResult result) {
    result.status = core::JobResult::Status::Cancelled;
    result.reason = "Cancelled.";
    return result;
}

}  // namespace

core::JobResult createThumbnails(const ThumbnailJob& job, core::JobHost& host) {
    core::JobResult result;
    result.thumbnailsKept = static_cast<int>(job.kept.size());
    // Declared before the workers, so it runs after they are gone, however the job ends.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { MemoryGate::releaseParkedMemory(); }
    } releaseAtEnd;
    host.setProgressStatus("Creating Thumbnails...");
    host.doPercent(0);
    std::error_code ignored;
    std::filesystem::create_directory(job.thumbnailFolder, ignored);
    host.pumpEvents();
    if (!job.kept.empty())
        host.setProgressStatus("Creating Thumbnails... " +
                               std::to_string(job.photos.size() + job.movies.size()) + " to make, " +
                               std::to_string(job.kept.size()) + " kept");

    // The workers make the photos' thumbnails and, as one more entry after them, the index
    // image, which is then ready when its turn comes after the movies.
    const size_t photoCount = job.photos.size();
    std::vector<PictureBatch::Entry> entries;
    entries.reserve(photoCount + 1);
    for (const auto& photo : job.photos) entries.push_back({photo.source, job.thumbnailSize});
    const bool indexAhead = job.indexImage && !job.indexImage->sourceName.empty();
    if (indexAhead) entries.push_back({job.indexImage->sourcePath, job.indexImageLongSide});
    std::optional<PictureBatch> batch;
    if (!entries.empty()) batch.emplace(std::move(entries), workerCount());

    // Written on threads of their own while the next pictures are made.
    core::BackgroundWriter writer;
    // The substitute for photos that cannot be decoded, made when the first one is met.
    ThumbnailMaker maker;
    std::optional<EncodedPicture> substitute;
    for (size_t i = 0; i < photoCount; ++i) {
        const ThumbnailJob::Picture& photo = job.photos[i];
        host.setProgressStatus("Creating Thumbnails... " + photo.name);
        EncodedPicture picture = batch->take(i);
        if (!picture.ok() && !substitute && !job.damagedPlaceholder.empty())
            substitute = maker.make(job.damagedPlaceholder, job.thumbnailSize);
        deliver(picture, photo.source, photo.target, host, result, writer,
                substitute ? &*substitute : nullptr);
        collect(writer, host, result);
        host.doPercent(core::progressPercent(i, photoCount));
        host.pumpEvents();
        if (host.cancelRequested()) {
            finishWrites(writer, host, result);
            return cancelled(result);
        }
    }

    // Every movie of a kind gets the same picture, so each placeholder is scaled once.
    std::map<std::string, EncodedPicture> placeholders;
    const size_t movieCount = job.movies.size();
    for (size_t j = 0; j < movieCount; ++j) {
        const ThumbnailJob::Picture& movie = job.movies[j];
        host.setProgressStatus("Creating Movie Placeholders... " + movie.name);
        auto picture = placeholders.find(movie.source);
        if (picture == placeholders.end())
            picture = placeholders.emplace(movie.source, maker.make(movie.source, job.thumbnailSize)).first;
        deliver(picture->second, movie.source, movie.target, host, result, writer);
        collect(writer, host, result);
        host.doPercent(core::progressPercent(j, movieCount));
        host.pumpEvents();
        if (host.cancelRequested()) {
            finishWrites(writer, host, result);
            return cancelled(result);
        }
    }
    finishWrites(writer, host, result);

    // The index image is a step of its own: a source that cannot be decoded does not change this
    // job's outcome (the photo is reported with the others), a picture that cannot be written does.
    if (job.indexImage) {
        const core::JobResult index = createIndexImage(*job.indexImage, job.indexImageLongSide, host, [&] {
            return indexAhead ? batch->take(photoCount) : EncodedPicture::failed("no index image source");
        });
        result.failedPictures += index.failedPictures;
    }

    host.setMainStatus("Thumbnails created!");
    host.pumpEvents();
    return result;
}

}  // namespace quillaby::imaging
