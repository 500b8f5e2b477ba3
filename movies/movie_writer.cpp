/*
 * Writes an MP4 through the libavformat muxer into a staged file that is renamed onto the target
 * only by finish(). create() stages the file, allocates the MP4 muxer, hooks the cancel flag into
 * its interrupt callback and opens the output. Callers then add and set up streams, call start()
 * for the fast-start header, pass each packet to write() with its source time base, and end with
 * finish(), which writes the index, closes the handle and commits. Any failure seen while cancel
 * is set is reported as "cancelled".
 */
#include "movies/movie_writer.h"

#include <cstring>

namespace quillaby::movies {

namespace {

// The muxer polls this during blocking I/O; returning 1 makes the pending operation fail, so a
// cancel surfaces as a failed write. A null flag never interrupts.
int interruptWrite(void* opaque) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

void keepDisplayMatrix(const AVStream* from, AVStream* to) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // A display matrix is nine 32-bit values; shorter side data is left out rather than copied.
    if (!matrix || size < 9 * sizeof(int32_t)) return;
    uint8_t* kept = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size);
    if (kept) std::memcpy(kept, matrix, size);
}

core::Result<std::unique_ptr<MovieWriter>> MovieWriter::create(const std::string& target,
                                                               const std::atomic<bool>* cancel) {
    core::Result<std::unique_ptr<core::StagedFile>> file = core::StagedFile::create(target);
    if (!file) return core::Failure{file.error()};
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", nullptr) < 0 || !made)
        return core::Failure{"Cannot write " + target + ": no MP4 muxer"};
    OutputPtr format(made);
    // The const_cast is only for the callback's void pointer; interruptWrite only loads the flag.
    format->interrupt_callback = {interruptWrite, const_cast<std::atomic<bool>*>(cancel)};
    // The muxer opens the file by name, twice for fast start (it reads back what it wrote).
    format->url = av_strdup((*file)->path().c_str());
    const int opened =
        avio_open2(&format->pb, format->url, AVIO_FLAG_WRITE, &format->interrupt_callback, nullptr);
    if (opened < 0) return core::Failure{"Cannot write " + target + ": " + avErrorText(opened)};
    auto writer = std::unique_ptr<MovieWriter>(new MovieWriter(std::move(*file), std::move(format), cancel));
    // The target name, not the staged path, is what error messages show.
    writer->m_target = target;
    return writer;
}

MovieWriter::MovieWriter(std::unique_ptr<core::StagedFile> file, OutputPtr format,
                         const std::atomic<bool>* cancel)
    : m_file(std::move(file)), m_format(std::move(format)), m_cancel(cancel) {}

MovieWriter::~MovieWriter() = default;

core::Failure MovieWriter::failure(const std::string& what, int code) const {
    // An interrupt comes back as some I/O error code, so a set flag replaces whatever the muxer
    // reported.
    if (m_cancel && m_cancel->load(std::memory_order_relaxed)) return core::Failure{"cancelled"};
    return core::Failure{"Cannot write " + m_target + ": " + what + " (" + avErrorText(code) + ")"};
}

AVStream* MovieWriter::addStream() { return avformat_new_stream(m_format.get(), nullptr); }

core::Status MovieWriter::start() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(m_format.get(), &options);
    av_dict_free(&options);
    if (written < 0) return failure("the header", written);
    return {};
}

core::Status MovieWriter::write(AVPacket* packet, AVRational timeBase) {
    const AVStream* stream = m_format->streams[packet->stream_index];
    // The muxer may choose a stream time base in start() other than the one requested, so pts, dts
    // and duration are converted here.
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    // pos is a byte offset in the input file and means nothing in the output.
    packet->pos = -1;
    const int written = av_interleaved_write_frame(m_format.get(), packet);
    if (written < 0) return failure("a packet", written);
    return {};
}

core::Status MovieWriter::finish() {
    const int written = av_write_trailer(m_format.get());
    // With fast start, writing the trailer is also when the file is read back and rewritten with
    // the index first.
    if (written < 0) return failure("the index", written);
    // Closes the muxer's own handle before the file is renamed into place.
    if (const int closed = avio_closep(&m_format->pb); closed < 0) return failure("the file", closed);
    // Only now does the file appear at target; a failed commit is passed through.
    return m_file->commit();
}

}  // namespace quillaby::movies
