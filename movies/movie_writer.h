#pragma once
// An MP4 file being written by the muxer: staged beside its target under no name, laid out for
// fast start (the index before the media, so a browser plays while it loads), and renamed into
// place only when complete. Given up (destroyed before finish(), a failure, a cancel, a killed
// process), it leaves no partial file.

#include <atomic>
#include <memory>
#include <string>

#include "core/atomic_file.h"
#include "core/result.h"
#include "movies/av_handles.h"

namespace quillaby::movies {

// Gives to the stream the display matrix (rotation, mirror) of from, so that players turn the
// picture as they turned the original.
void keepDisplayMatrix(const AVStream* from, AVStream* to);

class MovieWriter {
public:
    static core::Result<std::unique_ptr<MovieWriter>> create(const std::string& target,
                                                             const std::atomic<bool>* cancel);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    AVFormatContext* format() const { return m_format.get(); }
    // Set the streams up first, then start; packets come with their stream's time base.
    AVStream* addStream();
    core::Status start();
    core::Status write(AVPacket* packet, AVRational timeBase);
    core::Status finish();

private:
    MovieWriter(std::unique_ptr<core::StagedFile> file, OutputPtr format, const std::atomic<bool>* cancel);
    core::Failure failure(const std::string& what, int code) const;

    std::unique_ptr<core::StagedFile> m_file;
    OutputPtr m_format;
    const std::atomic<bool>* m_cancel;
    std::string m_target;
};

}  // namespace quillaby::movies
