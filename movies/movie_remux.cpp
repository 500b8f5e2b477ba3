/*
 * Copies a movie's picture packets unchanged into an MP4 and hands its sound packets to a
 * MovieSound, which copies them or converts them to AAC. The source is opened with its streams
 * probed, because the writer is given each packet's decoding time. Every stream is added to the
 * writer before start() and before any packet is read. Packets are then routed by stream index
 * until the end of the file, and the sound is finished before the writer so that its last encoded
 * packets still get written.
 */
#include "movies/movie_remux.h"

#include "movies/movie_file.h"
#include "movies/movie_writer.h"

namespace quillaby::movies {

core::Result<SoundHandling> remuxMovie(const std::string& source, const std::string& target,
                                       const MovieProgress& progress, const std::atomic<bool>* cancel) {
    core::Result<std::unique_ptr<MovieFile>> opened = MovieFile::open(source, cancel, MovieProbe::Streams);
    if (!opened) return core::Failure{opened.error()};
    const MovieFile& file = **opened;
    auto fail = [&](const std::string& why) {
        // A cancelled read fails with FFmpeg's own error, so cancel is checked first and wins over
        // any other reason.
        return core::Failure{file.cancelled() ? "cancelled" : "Cannot copy " + source + " into MP4: " + why};
    };
    if (file.videoStream() < 0) return fail("it has no picture");
    AVFormatContext* format = file.format();
    const AVStream* video = format->streams[file.videoStream()];
    const AVStream* audio = file.audioStream() >= 0 ? format->streams[file.audioStream()] : nullptr;
    file.readOnlyPictureAndSound();

    core::Result<std::unique_ptr<MovieWriter>> made = MovieWriter::create(target, cancel);
    if (!made) return core::Failure{made.error()};
    MovieWriter& writer = **made;
    AVStream* picture = writer.addStream();
    if (!picture || avcodec_parameters_copy(picture->codecpar, video->codecpar) < 0)
        return fail("out of memory");
    // A tag from the source container may not be valid in MP4; zero lets the muxer choose its own.
    picture->codecpar->codec_tag = 0;
    picture->time_base = video->time_base;
    picture->avg_frame_rate = video->avg_frame_rate;
    keepDisplayMatrix(video, picture);
    // A sound that is neither copyable nor convertible gives null, and the movie is then copied
    // without sound (Dropped).
    std::unique_ptr<MovieSound> sound = audio ? MovieSound::create(audio, writer, "aac mp3 opus") : nullptr;
    const SoundHandling handling = !audio  ? SoundHandling::None
                                   : sound ? sound->handling()
                                           : SoundHandling::Dropped;
    if (core::Status started = writer.start(); !started) return core::Failure{started.error()};

    MovieProgressMeter meter(progress, file.facts().seconds);
    PacketPtr packet(av_packet_alloc());
    int64_t pictures = 0;
    while (true) {
        if (file.cancelled()) return fail("cancelled");
        const int read = av_read_frame(format, packet.get());
        if (read == AVERROR_EOF) break;
        if (read < 0) return fail(avErrorText(read));
        // Stays a default Status, read as success, for packets of any other stream; those are
        // dropped.
        core::Status taken;
        if (packet->stream_index == file.videoStream()) {
            meter.reached(packet->dts, video->time_base, video->start_time);
            packet->stream_index = picture->index;
            ++pictures;
            taken = writer.write(packet.get(), video->time_base);
        } else if (sound && packet->stream_index == file.audioStream()) {
            taken = sound->take(packet.get());
        }
        av_packet_unref(packet.get());
        if (!taken) return core::Failure{taken.error()};
    }
    // A header that names a picture stream whose packets are all missing still gives an error, not
    // an empty MP4.
    if (pictures == 0) return fail("it holds no picture: the file is damaged or cut short");
    // Must come before writer.finish(): draining the sound encoder still writes packets.
    if (sound)
        if (core::Status rest = sound->finish(); !rest) return core::Failure{rest.error()};
    if (core::Status finished = writer.finish(); !finished) return core::Failure{finished.error()};
    meter.done();
    return handling;
}

}  // namespace quillaby::movies
