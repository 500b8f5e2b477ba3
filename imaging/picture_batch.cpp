#include "imaging/picture_batch.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "imaging/jpeg_writer.h"
#include "imaging/thumbnail_maker.h"
#include "imaging/vips_runtime.h"
#include "movies/movie_poster.h"

namespace quillaby::imaging {
namespace {

constexpr int kPosterQuality = 90;  // as every thumbnail

// A poster frame as thumbnail JPEG bytes. The poster claims the memory its decoder holds from the
// shared gate itself (movie_poster.h), and stops when the batch is cancelled.
EncodedPicture posterThumbnail(const std::string& path, int longSide, const std::atomic<bool>* cancel) {
    core::Result<movies::MoviePoster> poster = movies::makeMoviePoster(path, longSide, cancel);
    if (!poster) return EncodedPicture::failed(poster.error());
    EncodedPicture picture;
    if (!encodeJpeg(poster->rgb.data(), poster->width, poster->height, kPosterQuality, picture.jpeg))
        return EncodedPicture::failed("the poster frame could not be encoded");
    return picture;
}

}  // namespace

PictureBatch::PictureBatch(std::vector<Entry> entries, unsigned workers)
    : m_entries(std::move(entries)), m_results(m_entries.size()) {
    const size_t count = std::min<size_t>(std::max(1u, workers), m_entries.size());
    // Finished thumbnails are small, so the workers may run well ahead of the caller: a slow
    // picture (progressive, CMYK) then holds up only its own worker. A web or display copy is some
    // hundred kilobytes: with those, a few pictures per worker.
    const bool copies = std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) {
        return entry.webCopy || entry.make == Make::ThumbnailAndDisplayCopy;
    });
    m_window = copies ? 4 * count : std::max<size_t>(32, 4 * count);
    m_threads.reserve(count);
    for (size_t i = 0; i < count; ++i) m_threads.emplace_back([this] { work(); });
}

PictureBatch::~PictureBatch() {
    cancel();
    for (auto& thread : m_threads) thread.join();
}

void PictureBatch::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_canStart.notify_all();
}

void PictureBatch::cancel() {
    m_cancelled.store(true);
    stop();
}

std::optional<ThumbnailAndDisplayCopy> PictureBatch::take(size_t index,
                                                          const std::function<bool()>& cancelled) {
    {
        std::unique_lock lock(m_mutex);
        while (!m_finished.wait_for(lock, std::chrono::milliseconds(100),
                                    [&] { return m_results[index].has_value(); })) {
            lock.unlock();
            if (cancelled()) {
                cancel();
                return std::nullopt;
            }
            lock.lock();
        }
    }
    return take(index);
}

ThumbnailAndDisplayCopy PictureBatch::take(size_t index) {
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_results[index].has_value(); });
    ThumbnailAndDisplayCopy picture = std::move(*m_results[index]);
    m_results[index].reset();
    m_nextToTake = index + 1;
    lock.unlock();
    m_canStart.notify_all();
    return picture;
}

void PictureBatch::work() {
    ThumbnailMaker maker;
    maker.setCancelFlag(&m_cancelled);
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_canStart.wait(lock, [&] {
                return m_stopping || m_nextToStart >= m_entries.size() ||
                       m_nextToStart < m_nextToTake + m_window;
            });
            if (m_stopping || m_nextToStart >= m_entries.size()) break;
            index = m_nextToStart++;
        }
        const Entry& entry = m_entries[index];
        ThumbnailAndDisplayCopy picture;
        try {
            switch (entry.make) {
                case Make::Thumbnail:
                    picture = maker.makePictures(entry.path, {entry.longSide, entry.sharp, entry.webCopy});
                    break;
                case Make::ThumbnailAndDisplayCopy:
                    picture =
                        makeThumbnailAndDisplayCopy(entry.path, entry.longSide, &m_cancelled, entry.sharp);
                    break;
                case Make::MovieFrame:
                    picture.thumbnail = posterThumbnail(entry.path, entry.longSide, &m_cancelled);
                    break;
            }
        } catch (const std::exception& error) {
            // Out of memory, most likely: this picture fails, the batch goes on.
            picture.thumbnail = EncodedPicture::failed(error.what());
            picture.displayCopy = {};
            picture.sharpThumbnail = {};
        }
        {
            std::lock_guard lock(m_mutex);
            m_results[index] = std::move(picture);
        }
        m_finished.notify_all();
    }
    // libvips keeps per-thread buffers until told the thread is done.
    finishVipsThread();
}

}  // namespace quillaby::imaging
