#pragma once
// Replaces files atomically (writeFileAtomically) on threads of its own, for a job that writes many
// small files. Each atomic write waits about a millisecond for the disk; several writes in flight
// share the file system's journal commits, so a few threads write many times as many files per
// second as one, while the caller goes on making the next file.
//
// Writes and removals of one path run on one thread in the order they were asked for, so when two
// pictures share a target the later one stays, as it would when written in turn.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"

namespace quillaby::core {

class BackgroundWriter {
public:
    // maxQueuedBytes: content waiting to be written; write() blocks while more is queued.
    explicit BackgroundWriter(unsigned threads = 6, size_t maxQueuedBytes = size_t{4} << 20);
    // Finishes every queued write.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // What came of one request; tag is the caller's.
    struct Outcome {
        size_t tag;
        Status status;
    };

    // Queues content to replace the file at path.
    void write(std::string path, std::string content, size_t tag);
    // Queues the removal of path (a missing file is no failure).
    void remove(std::string path, size_t tag);

    // The outcomes finished since the last call, in no particular order.
    std::vector<Outcome> finished();
    // Waits until everything queued is done; finished() then gives the rest.
    void wait();

private:
    struct Request {
        std::string path;
        std::string content;
        size_t tag;
        bool remove;
    };
    struct Lane {
        std::deque<Request> requests;
        std::thread thread;
    };

    void enqueue(Request request);
    void run(Lane& lane);

    const size_t m_maxQueuedBytes;
    std::vector<Lane> m_lanes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_queuedBytes = 0;
    size_t m_pending = 0;
    bool m_stopping = false;
    std::vector<Outcome> m_finished;
};

}  // namespace quillaby::core
