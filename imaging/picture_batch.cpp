#include "imaging/picture_batch.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "imaging/thumbnail_maker.h"
#include "imaging/vips_runtime.h"

namespace quillaby::imaging {

PictureBatch::PictureBatch(std::vector<Entry> entries, unsigned workers)
    : m_entries(std::move(entries)), m_results(m_entries.size()) {
    const size_t count = std::min<size_t>(std::max(1u, workers), m_entries.size());
    // Finished pictures are small (encoded thumbnails), so the workers may run well ahead of the
    // caller: a slow picture (progressive, CMYK) then holds up only its own worker.
    m_window = std::max<size_t>(32, 4 * count);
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

std::optional<EncodedPicture> PictureBatch::take(size_t index, const std::function<bool()>& cancelled) {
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

EncodedPicture PictureBatch::take(size_t index) {
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_results[index].has_value(); });
    EncodedPicture picture = std::move(*m_results[index]);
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
        EncodedPicture picture;
        try {
            picture = maker.make(m_entries[index].path, m_entries[index].longSide);
        } catch (const std::exception& error) {
            // Out of memory, most likely: this picture fails, the batch goes on.
            picture = EncodedPicture::failed(error.what());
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
