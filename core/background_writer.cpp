/*
 * Runs queued writes and removals on a fixed set of lane threads, each lane with its own queue. A
 * path's hash picks its lane, so every request for one path runs on one thread in the order it was
 * queued. One mutex and one condition variable guard every queue, the queued byte count, the
 * pending count and the outcome list. enqueue waits for room in the byte allowance, each lane
 * waits for work, and wait() waits for the pending count to reach zero. The destructor sets
 * m_stopping, and each lane empties its queue before it returns and is joined.
 */
#include "core/background_writer.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/atomic_file.h"
#include "core/system_error.h"

namespace quillaby::core {

BackgroundWriter::BackgroundWriter(unsigned threads, size_t maxQueuedBytes)
    : m_maxQueuedBytes(maxQueuedBytes), m_lanes(threads > 0 ? threads : 1) {
    // Each thread captures its lane by reference; m_lanes keeps its size from here on, so those
    // references stay valid.
    for (Lane& lane : m_lanes) lane.thread = std::thread([this, &lane] { run(lane); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (Lane& lane : m_lanes) lane.thread.join();
}

void BackgroundWriter::write(std::string path, std::string content, size_t tag) {
    enqueue({std::move(path), std::move(content), tag, false});
}

void BackgroundWriter::remove(std::string path, size_t tag) { enqueue({std::move(path), {}, tag, true}); }

void BackgroundWriter::enqueue(Request request) {
    // Equal paths give equal hashes and so the same lane: with 6 lanes, a path hashing to 14
    // always goes to lane 2.
    Lane& lane = m_lanes[std::hash<std::string>{}(request.path) % m_lanes.size()];
    std::unique_lock lock(m_mutex);
    // One request larger than the whole allowance still goes, once nothing else waits.
    m_changed.wait(lock, [&] {
        // With the default 4 MiB allowance, 3 MiB queued and a 2 MiB request, the caller waits;
        // once the queue drains to 0, even a 10 MiB request is let in.
        return m_queuedBytes == 0 || m_queuedBytes + request.content.size() <= m_maxQueuedBytes;
    });
    m_queuedBytes += request.content.size();
    ++m_pending;
    lane.requests.push_back(std::move(request));
    lock.unlock();
    m_changed.notify_all();
}

void BackgroundWriter::run(Lane& lane) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !lane.requests.empty(); });
        if (lane.requests.empty()) return;  // stopping, and this lane's work is done
        Request request = std::move(lane.requests.front());
        lane.requests.pop_front();
        // The disk work runs unlocked so that other lanes and enqueue callers can go on meanwhile.
        lock.unlock();

        Status status;
        if (!request.remove) {
            status = writeFileAtomically(request.path, request.content);
        } else if (std::remove(request.path.c_str()) != 0 && errno != ENOENT) {
            status = Failure{systemError("Cannot remove", request.path, errno)};
        }

        lock.lock();
        // A removal carries empty content, so it never counts against the byte allowance.
        m_queuedBytes -= request.content.size();
        --m_pending;
        m_finished.push_back({request.tag, std::move(status)});
        // Wakes enqueue callers waiting for freed bytes and wait() callers waiting for the pending
        // count.
        m_changed.notify_all();
    }
}

std::vector<BackgroundWriter::Outcome> BackgroundWriter::finished() {
    std::lock_guard lock(m_mutex);
    // Leaves an empty list behind, so each outcome is handed out once.
    return std::exchange(m_finished, {});
}

void BackgroundWriter::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_pending == 0; });
}

}  // namespace quillaby::core
