#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/display_copy.h"
#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// Makes the thumbnails of a list of pictures on a few worker threads and hands them out in list
// order. Only a small window of pictures runs ahead of the one taken last, so memory stays flat
// however long the list is.
class PictureBatch {
public:
    // What a worker makes of an entry.
    enum class Make {
        Thumbnail,
        ThumbnailAndDisplayCopy,  // both from one decode (display_copy.h)
        MovieFrame,               // the movie's poster frame as the thumbnail (movie_poster.h)
    };
    struct Entry {
        std::string path;
        int longSide = 0;
        Make make = Make::Thumbnail;
        // A photo's sharp thumbnail and web copy besides (photo_pictures.h), from the same decode.
        bool sharp = false;
        bool webCopy = false;
    };

    PictureBatch(std::vector<Entry> entries, unsigned workers);
    // Cancels the pictures in progress and waits for their workers, which end within moments.
    ~PictureBatch();
    PictureBatch(const PictureBatch&) = delete;
    PictureBatch& operator=(const PictureBatch&) = delete;

    // The picture of entry `index`, waiting until it is done. Entries are taken in order 0, 1, ...
    // The display copy is only made for Make::ThumbnailAndDisplayCopy.
    ThumbnailAndDisplayCopy take(size_t index);
    // The same, asking `cancelled` every tenth of a second while it waits: when it says yes, the
    // batch is cancelled and nothing is returned.
    std::optional<ThumbnailAndDisplayCopy> take(size_t index, const std::function<bool()>& cancelled);
    // No further picture starts.
    void stop();
    // No further picture starts, and the ones in progress stop reading their files, so they end
    // at once (with pictures no one will take).
    void cancel();

private:
    void work();

    const std::vector<Entry> m_entries;
    size_t m_window = 1;

    std::mutex m_mutex;
    std::condition_variable m_canStart;
    std::condition_variable m_finished;
    std::vector<std::optional<ThumbnailAndDisplayCopy>> m_results;
    size_t m_nextToStart = 0;
    size_t m_nextToTake = 0;
    bool m_stopping = false;
    std::atomic<bool> m_cancelled{false};
    std::vector<std::thread> m_threads;
};

}  // namespace quillaby::imaging
