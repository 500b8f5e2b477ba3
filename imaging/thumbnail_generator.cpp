#include "imaging/thumbnail_generator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "core/background_writer.h"
#include "core/memory_gate.h"
#include "core/progress_percent.h"
#include "imaging/photo_metadata.h"
#include "imaging/picture_batch.h"
#include "imaging/thumbnail_maker.h"
#include "movies/movie_file.h"
#include "movies/movie_poster.h"
#include "movies/movie_remux.h"
#include "movies/movie_transcoder.h"

namespace quillaby::imaging {
namespace {

// One worker per core, at most eight: each holds a photo file and its decode, so the cap keeps
// memory modest on machines with many cores.
unsigned workerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// What a queued write was for; the tag carries it beside the picture's number.
enum WriteKind : size_t { kThumbnail, kSubstitute, kRemoval, kDisplayCopy, kSharpThumbnail, kWebCopy };
constexpr size_t kKindBits = 3;

size_t writeTag(size_t picture, WriteKind kind) { return picture << kKindBits | kind; }

std::string bytesOf(const EncodedPicture& picture) {
    return {reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()};
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// One thumbnail job: the photos' thumbnails made on the workers, the movies' placeholders, then
// the index image; every file written in the background while the next picture is made.
class ThumbnailRun {
public:
    ThumbnailRun(const ThumbnailJob& job, core::JobHost& host) : m_job(job), m_host(host) {
        m_result.thumbnailsKept = static_cast<int>(job.kept.size());
    }

    core::JobResult run() {
        start();
        const bool made = makePhotos() && makeMovies();
        finishWrites();
        if (!made || !makeIndexImage() || !makeWebMovies()) {
            m_result.status = core::JobResult::Status::Cancelled;
            m_result.reason = "Cancelled.";
            return m_result;
        }
        // The closing note follows: a window that shows no more than the status line at the end
        // still tells it (whole in the line's tooltip).
        // The closing words first, whatever follows them.
        const int damaged = m_result.damagedPictures;
        std::string status = "Thumbnails created!";
        if (m_result.failedPictures > 0)
            status += " " + std::to_string(m_result.failedPictures) + " failed" +
                      (damaged > 0 ? ", " + std::to_string(damaged) + " damaged." : ".");
        else if (damaged > 0)
            status += " " + std::to_string(damaged) +
                      (damaged == 1 ? " picture is damaged." : " pictures are damaged.");
        if (!m_result.closingNote.empty()) status += " " + m_result.closingNote;
        m_host.setMainStatus(status);
        m_host.pumpEvents();
        return m_result;
    }

private:
    void start() {
        m_host.setProgressStatus("Creating Thumbnails...");
        m_host.doPercent(0);
        std::error_code ignored;
        std::filesystem::create_directory(m_job.thumbnailFolder, ignored);
        const bool copies =
            !m_job.webMovies.empty() ||
            std::any_of(m_job.photos.begin(), m_job.photos.end(), [](const ThumbnailJob::Picture& photo) {
                return !photo.displayCopy.empty() || !photo.webCopy.empty();
            });
        if (copies && !m_job.webFolder.empty()) std::filesystem::create_directory(m_job.webFolder, ignored);
        const bool sharp =
            std::any_of(m_job.photos.begin(), m_job.photos.end(),
                        [](const ThumbnailJob::Picture& photo) { return !photo.sharpThumbnail.empty(); });
        if (sharp && !m_job.sharpFolder.empty())
            std::filesystem::create_directory(m_job.sharpFolder, ignored);
        m_host.pumpEvents();
        if (!m_job.kept.empty())
            m_host.setProgressStatus("Creating Thumbnails... " +
                                     std::to_string(m_job.photos.size() + m_job.movies.size()) +
                                     " to make, " + std::to_string(m_job.kept.size()) + " kept");

        // The workers make the photos' thumbnails, then the movies' poster frames and, as one more
        // entry after them, the index image, which is then ready when its turn comes.
        using Make = PictureBatch::Make;
        std::vector<PictureBatch::Entry> entries;
        entries.reserve(m_job.photos.size() + m_job.movies.size() + 1);
        for (const auto& photo : m_job.photos)
            entries.push_back({photo.source, m_job.thumbnailSize,
                               photo.displayCopy.empty() ? Make::Thumbnail : Make::ThumbnailAndDisplayCopy,
                               !photo.sharpThumbnail.empty(), !photo.webCopy.empty()});
        for (const auto& movie : m_job.movies) {
            if (movie.movie.empty()) continue;
            m_frameEntries.emplace(&movie, entries.size());
            entries.push_back({movie.movie, m_job.thumbnailSize, Make::MovieFrame});
        }
        m_indexEntry = entries.size();
        if (m_job.indexImage && !m_job.indexImage->sourceName.empty())
            entries.push_back({m_job.indexImage->sourcePath, m_job.indexImageLongSide});
        if (!entries.empty()) m_batch.emplace(std::move(entries), workerCount());
    }

    // Why no thumbnail can be written at all, or empty. Said in the folder's own words, since the
    // system's "Not a directory" names neither the folder nor the file in the way.
    std::string folderProblem() const {
        std::filesystem::path folder(m_job.thumbnailFolder);
        if (!folder.has_filename()) folder = folder.parent_path();  // "a/index/" names "a/index"
        std::error_code error;
        const auto status = std::filesystem::status(folder, error);
        if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) return {};
        return folder.filename().string() + " is a file, not a folder";
    }

    // Every picture is known by its number: photos first, then movies.
    const ThumbnailJob::Picture& entryOf(size_t number) const {
        return number < m_job.photos.size() ? m_job.photos[number]
                                            : m_job.movies[number - m_job.photos.size()];
    }

    // Queues one finished picture for its thumbnail path, or reports why there is none. A photo
    // that could not be made gets the substitute when there is one; otherwise it leaves no
    // thumbnail, as an older file of that name would show a stale picture. A picture made with a
    // warning (damage, or made's own) is reported as damaged once its thumbnail is written.
    void deliver(const EncodedPicture& made, size_t number, const EncodedPicture* substitute = nullptr,
                 std::string damage = {}) {
        const ThumbnailJob::Picture& entry = entryOf(number);
        const std::string& source = entry.movie.empty() ? entry.source : entry.movie;
        if (!made.ok()) {
            m_host.pictureFailed(source, made.error);
            m_result.noteFailure(fileName(source), made.error);
            if (substitute && substitute->ok())
                m_writer.write(entry.target, bytesOf(*substitute), writeTag(number, kSubstitute));
            else
                m_writer.remove(entry.target, writeTag(number, kRemoval));
            return;
        }
        if (damage.empty()) damage = made.warning;
        if (!damage.empty()) m_damage.emplace(number, std::move(damage));
        m_writer.write(entry.target, bytesOf(made), writeTag(number, kThumbnail));
    }

    // Counts the writes finished so far; a thumbnail that could not be saved is a failed picture,
    // reported once with its cause, and not as damaged. A removal that fails leaves nothing worse
    // than before, so it goes unreported.
    void collect() {
        for (const auto& outcome : m_writer.finished()) {
            const auto kind = static_cast<WriteKind>(outcome.tag & ((size_t{1} << kKindBits) - 1));
            const size_t number = outcome.tag >> kKindBits;
            if (kind == kRemoval) continue;
            const auto damage = kind == kThumbnail ? m_damage.find(number) : m_damage.end();
            if (outcome.status.ok()) {
                if (kind != kThumbnail) continue;
                ++m_result.thumbnailsMade;
                if (damage != m_damage.end()) {
                    // Shown from what could be read: reported now, told with the others at the end.
                    const ThumbnailJob::Picture& entry = entryOf(number);
                    const std::string& source = entry.movie.empty() ? entry.source : entry.movie;
                    m_result.noteDamage(fileName(source), damage->second,
                                        m_host.pictureDamaged(source, damage->second));
                    m_damage.erase(damage);
                }
                continue;
            }
            if (damage != m_damage.end()) m_damage.erase(damage);
            if (kind != kThumbnail && kind != kDisplayCopy && kind != kSharpThumbnail && kind != kWebCopy)
                continue;
            const ThumbnailJob::Picture& entry = entryOf(number);
            std::string cause = folderProblem();
            if (cause.empty()) cause = outcome.status.error();
            cause = std::string(kSaveFailedMessage) + ": " + cause;
            const std::string& source = entry.movie.empty() ? entry.source : entry.movie;
            m_host.pictureFailed(source, cause);
            m_result.noteFailure(fileName(source), cause);
        }
    }

    // False when cancelled.
    bool makePhotos() {
        // The substitute for photos that cannot be decoded, made when the first one is met.
        std::optional<EncodedPicture> substitute;
        const size_t count = m_job.photos.size();
        for (size_t i = 0; i < count; ++i) {
            const ThumbnailJob::Picture& photo = m_job.photos[i];
            m_host.setProgressStatus("Creating Thumbnails... " + photo.name);
            // A photo that takes long (a huge or padded file) must not hold up a cancel.
            std::optional<ThumbnailAndDisplayCopy> made =
                m_batch->take(i, [&] { return m_host.cancelRequested(); });
            if (!made) return false;
            const EncodedPicture& picture = made->thumbnail;
            if (!picture.ok() && !substitute && !m_job.damagedPlaceholder.empty())
                substitute = m_maker.make(m_job.damagedPlaceholder, m_job.thumbnailSize);
            deliver(picture, i, substitute ? &*substitute : nullptr);
            if (!photo.displayCopy.empty()) {
                // A photo that could not be decoded keeps no display copy of an earlier version.
                if (picture.ok() && made->displayCopy.ok())
                    m_writer.write(photo.displayCopy, bytesOf(made->displayCopy), writeTag(i, kDisplayCopy));
                else
                    m_writer.remove(photo.displayCopy, writeTag(i, kRemoval));
            }
            writeExtras(photo, *made, i);
            if (!pictureDone(i, count)) return false;
        }
        return true;
    }

    // A photo's sharp thumbnail and web copy, or, when the photo is too small for one (or could not
    // be decoded), the removal of an earlier version's.
    void writeExtras(const ThumbnailJob::Picture& photo, const ThumbnailAndDisplayCopy& made, size_t number) {
        const bool decoded = made.thumbnail.ok();
        auto writeOrRemove = [&](const std::string& path, const EncodedPicture& picture, WriteKind kind) {
            if (path.empty()) return;
            if (decoded && picture.ok() && !picture.jpeg.empty())
                m_writer.write(path, bytesOf(picture), writeTag(number, kind));
            else
                m_writer.remove(path, writeTag(number, kRemoval));
        };
        writeOrRemove(photo.sharpThumbnail, made.sharpThumbnail, kSharpThumbnail);
        if (photo.displayCopy.empty()) writeOrRemove(photo.webCopy, made.displayCopy, kWebCopy);
    }

    bool makeMovies() {
        // Every movie of a kind gets the same picture, so each placeholder is scaled once.
        std::map<std::string, EncodedPicture> placeholders;
        const size_t count = m_job.movies.size();
        for (size_t j = 0; j < count; ++j) {
            const ThumbnailJob::Picture& movie = m_job.movies[j];
            m_host.setProgressStatus("Creating Movie Placeholders... " + movie.name);
            std::string frameProblem;
            if (const auto frame = m_frameEntries.find(&movie); frame != m_frameEntries.end()) {
                // A poster that takes long (a huge picture, a damaged file) must not hold up a cancel.
                std::optional<ThumbnailAndDisplayCopy> made =
                    m_batch->take(frame->second, [&] { return m_host.cancelRequested(); });
                if (!made) return false;
                const EncodedPicture& poster = made->thumbnail;
                if (poster.ok()) {
                    deliver(poster, m_job.photos.size() + j);
                    if (!pictureDone(j, count)) return false;
                    continue;
                }
                // A movie of sound alone gets the placeholder as an MPEG would, with nothing to tell.
                if (poster.error != movies::kSoundOnly)
                    frameProblem = "no frame could be shown (" + poster.error +
                                   "); the movie placeholder stands for it.";
            }
            auto picture = placeholders.find(movie.source);
            if (picture == placeholders.end())
                picture =
                    placeholders.emplace(movie.source, m_maker.make(movie.source, m_job.thumbnailSize)).first;
            deliver(picture->second, m_job.photos.size() + j, nullptr, frameProblem);
            if (!pictureDone(j, count)) return false;
        }
        return true;
    }

    // The index image is a step of its own: a source that cannot be decoded does not change this
    // job's outcome (the photo is reported with the others), a picture that cannot be written does.
    // False when cancelled.
    bool makeIndexImage() {
        if (!m_job.indexImage) return true;
        bool cancelled = false;
        const core::JobResult index =
            createIndexImage(*m_job.indexImage, m_job.indexImageLongSide, m_host, [&] {
                // Asked only when a source is chosen: the workers' last entry.
                std::optional<ThumbnailAndDisplayCopy> made =
                    m_batch->take(m_indexEntry, [&] { return m_host.cancelRequested(); });
                cancelled = !made;
                return made ? made->thumbnail : EncodedPicture::failed("cancelled");
            });
        if (cancelled) return false;
        m_result.failedPictures += index.failedPictures;
        if (index.failedPictures > 0) m_result.indexImageFailure = index.reason;
        return true;
    }

    // The movies' copies for browsers. False when cancelled.
    bool makeWebMovies() {
        int outsideBrowser = 0;
        double outsideSeconds = 0;
        for (const ThumbnailJob::WebMovie& movie : m_job.webMovies) {
            // A motion photo's movie is taken out of it first, into a file that is never put in place.
            std::unique_ptr<core::StagedFile> carried;
            if (movie.embedded) {
                auto staged = stageEmbeddedMovie(movie.source, *movie.embedded, movie.target);
                if (!staged) {
                    m_host.pictureFailed(movie.source, staged.error());
                    m_result.noteFailure(fileName(movie.source), staged.error());
                    continue;
                }
                carried = std::move(*staged);
            }
            const std::string& source = carried ? carried->path() : movie.source;
            movies::MovieFacts facts;
            if (const auto file = movies::MovieFile::open(source))
                facts = (*file)->facts();
            else
                continue;  // its thumbnail step has said what is wrong with it
            // A movie taken out of a photo is copied into a fresh MP4 even when a browser plays it:
            // a copy keeps none of the container's metadata, so none of the place it was taken.
            if (carried && facts.link == movies::MovieLink::Original) facts.link = movies::MovieLink::Remux;
            if (facts.link == movies::MovieLink::BrowserCopy && !m_job.browserCopies && !movie.motion) {
                ++outsideBrowser;
                const double share4k = double(facts.width) * facts.height / (3840.0 * 2160.0);
                outsideSeconds += facts.seconds * std::max(0.1, share4k);
                continue;
            }
            if (facts.link != movies::MovieLink::Remux && facts.link != movies::MovieLink::BrowserCopy)
                continue;
            const bool remux = facts.link == movies::MovieLink::Remux;
            const std::string label =
                (remux ? "Copying Movie for Browsers... " : "Making Browser Copy... ") + movie.name;
            const std::optional<std::string> error = runMovieWork(
                label, [&](const movies::MovieProgress& progress, const std::atomic<bool>* cancel) {
                    if (remux) {
                        const auto done = movies::remuxMovie(source, movie.target, progress, cancel);
                        return done ? std::string() : done.error();
                    }
                    const auto done = movies::makeBrowserCopy(source, movie.target, progress, cancel);
                    return done ? std::string() : done.error();
                });
            if (!error) return false;
            if (!error->empty()) {
                m_host.pictureFailed(movie.source, *error);
                m_result.noteFailure(fileName(movie.source), *error);
            }
        }
        // Told as the run ends, not in its midst.
        if (outsideBrowser > 0) {
            m_result.moviesOutsideBrowser = outsideBrowser;
            m_result.closingNote = outsideBrowserNote(outsideBrowser, outsideSeconds);
        }
        return true;
    }

    // Runs one movie's copy on a thread of its own while this one keeps the window alive, shows
    // the percent done and passes a cancel on. The error, empty on success; nullopt when cancelled.
    template <typename Work>
    std::optional<std::string> runMovieWork(const std::string& label, Work work) {
        std::atomic<int> percent{0};
        std::atomic<bool> cancel{false};
        const movies::MovieProgress progress = [&](int done) {
            percent.store(done, std::memory_order_relaxed);
        };
        m_host.setProgressStatus(label);
        m_host.doPercent(0);
        std::future<std::string> running =
            std::async(std::launch::async, [&] { return work(progress, &cancel); });
        int shown = 0;
        while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (const int now = percent.load(std::memory_order_relaxed); now != shown) {
                shown = now;
                m_host.setProgressStatus(label + " " + std::to_string(now) + "%");
                m_host.doPercent(now);
            }
            m_host.pumpEvents();
            if (m_host.cancelRequested()) cancel.store(true);
        }
        std::string error = running.get();
        if (cancel.load()) return std::nullopt;
        return error;
    }

    // After each picture: the writes finished meanwhile, the bar, the events. False when cancelled.
    bool pictureDone(size_t index, size_t count) {
        collect();
        m_host.doPercent(core::progressPercent(index, count));
        m_host.pumpEvents();
        return !m_host.cancelRequested();
    }

    void finishWrites() {
        m_writer.wait();
        collect();
    }

    const ThumbnailJob& m_job;
    core::JobHost& m_host;
    core::JobResult m_result;
    // Declared before the workers and the writer, so it runs after they are gone.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { core::MemoryGate::releaseParkedMemory(); }
    } m_releaseAtEnd;
    std::optional<PictureBatch> m_batch;
    std::map<const ThumbnailJob::Picture*, size_t> m_frameEntries;  // movie -> its poster's entry
    std::map<size_t, std::string> m_damage;  // picture -> its warning, until its thumbnail is written
    size_t m_indexEntry = 0;
    core::BackgroundWriter m_writer;
    ThumbnailMaker m_maker;
};

}  // namespace

std::string outsideBrowserNote(int movies, double seconds4k) {
    // A browser copy costs about 2 CPU-seconds per second of 4K video, less for smaller movies.
    const long cpuSeconds = std::lround(2.0 * seconds4k);
    return std::to_string(movies) + (movies == 1 ? " movie plays" : " movies play") +
           " only outside a browser: no browser plays " + (movies == 1 ? "its" : "their") +
           " picture. Browser copies (H.264, at most 1080p) can be made (switched on in the options, "
           "with --movie-copies, or in the settings file), at about 2 CPU-seconds per second of 4K "
           "video: here " +
           (cpuSeconds < 1 ? std::string("under a CPU-second.")
                           : "about " + std::to_string(cpuSeconds) + " CPU-seconds.");
}

core::JobResult createThumbnails(const ThumbnailJob& job, core::JobHost& host) {
    return ThumbnailRun(job, host).run();
}

}  // namespace quillaby::imaging
