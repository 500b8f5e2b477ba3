#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillaby::imaging {

// A picture file read through one buffer that is kept between pictures. The first bytes (the
// head) are read once and shared by format sniffing, header parsing and the decoder; the rest
// streams through the same buffer in chunks, so no decode holds the whole file.
class PictureFile {
public:
    PictureFile() = default;
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Opens path for reading. False, with error() saying why, when it is missing, unreadable or
    // not a regular file.
    bool open(const std::string& path);
    void close();
    const std::string& error() const { return m_error; }
    uint64_t size() const { return m_size; }

    // The first min(bytes, size()) bytes of the file, read when not yet in the buffer. The
    // pointer stays valid until the next call that reads.
    const unsigned char* head(size_t bytes);
    size_t headSize() const { return m_headSize; }
    // The file offset the stream has reached.
    uint64_t position() const { return m_position; }

    // Streaming from the end of the head onwards: the next chunk of the file, in the buffer.
    // Returns its length; 0 at the end of the file or on a read error.
    size_t next(const unsigned char*& data);
    // Moves the stream position forward without reading.
    void skip(uint64_t bytes);
    // The byte at the stream position, not consumed; -1 at the end of the file.
    int peek() const;
    // Reads up to `bytes` at `offset` into dst, not through the buffer; fewer at the end of the
    // file, at the read limit, on a read error, or none once cancelled.
    size_t readAt(uint64_t offset, unsigned char* dst, size_t bytes) const;

    // Reads stop at this offset, as if the file ended there: a decoder sets it to what the
    // picture could need, so that a file padded with gigabytes (a sparse one) is not read to
    // its end. Reset by open().
    void setReadLimit(uint64_t end) { m_limit = end; }
    // Once the flag is set, every read gives nothing, so a decode under way runs out of data and
    // ends at once. Kept across open().
    void setCancelFlag(const std::atomic<bool>* cancelled) { m_cancelled = cancelled; }
    bool cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }
    const std::atomic<bool>* cancelFlag() const { return m_cancelled; }

private:
    void reserve(size_t bytes);

    int m_fd = -1;
    uint64_t m_size = 0;
    std::string m_error;
    std::unique_ptr<unsigned char[]> m_buffer;  // never zero-filled: that would cost a memset
    size_t m_capacity = 0;
    size_t m_headSize = 0;     // bytes of the buffer that hold the file's start
    bool m_headValid = false;  // false once streaming has overwritten the head
    uint64_t m_position = 0;   // file offset of the next streamed chunk
    uint64_t m_limit = UINT64_MAX;
    const std::atomic<bool>* m_cancelled = nullptr;
};

}  // namespace quillaby::imaging
