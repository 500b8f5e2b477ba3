#include "movies/movie_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "movies/av_handles.h"

extern "C" {
#include <libavutil/display.h>
}

namespace quillaby::movies {

namespace {

bool oneOf(const std::string& value, std::initializer_list<const char*> values) {
    return std::any_of(values.begin(), values.end(), [&](const char* v) { return value == v; });
}

int interruptRead(void* opaque) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Matroska and WebM share one demuxer; the EBML header's document type tells them apart.
bool saysWebm(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[64] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    for (size_t i = 0; i + 7 <= got; ++i)
        if (head[i] == 0x42 && head[i + 1] == 0x82 && std::memcmp(head + i + 3, "webm", 4) == 0) return true;
    return false;
}

// The ISO family shares one demuxer too; the major brand names the kind of file.
std::string isoKind(const AVFormatContext* format) {
    const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0);
    const std::string name = brand ? brand->value : "";
    if (name.starts_with("qt")) return "mov";
    if (name.starts_with("M4V")) return "m4v";
    if (name.starts_with("3g")) return "3gp";
    return "mp4";
}

std::string codecName(const AVStream* stream) {
    return stream ? avcodec_get_name(stream->codecpar->codec_id) : "";
}

bool knowsEnough(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* codec = format->streams[i]->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO &&
            (codec->codec_id == AV_CODEC_ID_NONE || codec->width <= 0 || codec->height <= 0))
            return false;
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->codec_id == AV_CODEC_ID_NONE) return false;
        if (codec->codec_type == AVMEDIA_TYPE_UNKNOWN) return false;
    }
    return format->nb_streams > 0;
}

// The picture stream: the largest one that is not a cover picture.
int pictureStream(const AVFormatContext* format) {
    int best = -1;
    int64_t bestArea = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        const int64_t area = int64_t{stream->codecpar->width} * stream->codecpar->height;
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

MovieLink movieLink(const std::string& container, const std::string& videoCodec,
                    const std::string& audioCodec) {
    if (videoCodec.empty()) return MovieLink::NoPicture;
    const bool iso = oneOf(container, {"mp4", "m4v", "mov"});
    const bool webm = container == "webm";
    const bool mp4Picture = oneOf(videoCodec, {"h264", "vp9", "av1"});
    const bool mp4Sound = audioCodec.empty() || oneOf(audioCodec, {"aac", "mp3", "opus"});
    if (iso && mp4Picture && mp4Sound) return MovieLink::Original;
    // WebM's own codecs; Vorbis is WebM's classic sound and plays wherever WebM does.
    if (webm && oneOf(videoCodec, {"vp8", "vp9", "av1"}) &&
        (audioCodec.empty() || oneOf(audioCodec, {"opus", "vorbis"})))
        return MovieLink::Original;
    // The picture plays once in MP4; sound that MP4 cannot carry playably is converted on the way.
    if (mp4Picture) return MovieLink::Remux;
    return MovieLink::BrowserCopy;
}

MovieOrientation orientationOf(const int32_t matrix[9], int* clockwiseDegrees, bool* mirrored) {
    const double turn = av_display_rotation_get(matrix);
    double theta = std::isnan(turn) ? 0 : -std::round(turn);
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    const bool mirror = int64_t{matrix[0]} * matrix[4] - int64_t{matrix[1]} * matrix[3] < 0;
    MovieOrientation orientation;
    int degrees = 0;
    if (std::fabs(theta - 90) < 1) {
        degrees = 90;
        orientation =
            matrix[3] > 0 ? MovieOrientation{true, false, false} : MovieOrientation{true, true, false};
    } else if (std::fabs(theta - 180) < 1) {
        degrees = 180;
        orientation = {false, matrix[0] < 0, matrix[4] < 0};
    } else if (std::fabs(theta - 270) < 1) {
        degrees = 270;
        orientation =
            matrix[3] < 0 ? MovieOrientation{true, true, true} : MovieOrientation{true, false, true};
    } else {
        orientation = {false, false, matrix[4] < 0};
    }
    if (clockwiseDegrees) *clockwiseDegrees = degrees;
    if (mirrored) *mirrored = mirror;
    return orientation;
}

core::Result<std::unique_ptr<MovieFile>> MovieFile::open(const std::string& path,
                                                         const std::atomic<bool>* cancel, MovieProbe probe) {
    // FFmpeg's libraries would otherwise write their notes on damaged packets to our stderr; what
    // matters reaches the caller as a result.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    std::unique_ptr<MovieFile> file(new MovieFile);
    file->m_path = path;
    file->m_cancel = cancel;
    if (core::Status read = file->read(path, probe); !read) return core::Failure{read.error()};
    return file;
}

void MovieFile::readOnlyPictureAndSound() const {
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (static_cast<int>(i) != m_video && static_cast<int>(i) != m_audio)
            m_format->streams[i]->discard = AVDISCARD_ALL;
}

MovieFile::~MovieFile() {
    if (m_format) avformat_close_input(&m_format);
}

core::Status MovieFile::read(const std::string& path, MovieProbe probe) {
    auto fail = [&](const std::string& why) {
        return core::Failure{"Cannot read the movie " + path + ": " + why};
    };
    m_format = avformat_alloc_context();
    if (!m_format) return fail("out of memory");
    m_format->interrupt_callback = {interruptRead, const_cast<std::atomic<bool>*>(m_cancel)};
    // Only the movie containers, and only the file itself: a playlist or an image sequence named
    // like a movie would otherwise lead the demuxer to other files or to the network.
    m_format->format_whitelist = av_strdup("mov,matroska,avi,mpeg,mpegts");
    m_format->protocol_whitelist = av_strdup("file");
    if (const int opened = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr); opened < 0) {
        m_format = nullptr;  // freed by avformat_open_input
        return fail(cancelled() ? "cancelled" : avErrorText(opened));
    }
    // MP4, MOV and Matroska headers say what each stream holds; only other containers are probed,
    // unless asked, and then no further than a few megabytes and two seconds of the movie.
    if (probe == MovieProbe::Streams || !knowsEnough(m_format)) {
        m_format->probesize = 4 << 20;
        m_format->max_analyze_duration = 2 * AV_TIME_BASE;
        if (const int found = avformat_find_stream_info(m_format, nullptr); found < 0)
            return fail(cancelled() ? "cancelled" : avErrorText(found));
    }
    m_video = pictureStream(m_format);
    m_audio = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_audio < 0) m_audio = -1;

    const std::string demuxer = m_format->iformat->name;
    if (demuxer.find("mp4") != std::string::npos)
        m_facts.container = isoKind(m_format);
    else if (demuxer.find("matroska") != std::string::npos)
        m_facts.container = saysWebm(path) ? "webm" : "matroska";
    else
        m_facts.container = demuxer;

    const AVStream* video = m_video >= 0 ? m_format->streams[m_video] : nullptr;
    const AVStream* audio = m_audio >= 0 ? m_format->streams[m_audio] : nullptr;
    m_facts.videoCodec = codecName(video);
    m_facts.audioCodec = codecName(audio);
    if (m_format->duration > 0)
        m_facts.seconds = static_cast<double>(m_format->duration) / AV_TIME_BASE;
    else if (video && video->duration > 0)
        m_facts.seconds = static_cast<double>(video->duration) * av_q2d(video->time_base);
    if (video) {
        m_facts.width = video->codecpar->width;
        m_facts.height = video->codecpar->height;
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix && size >= 9 * sizeof(int32_t)) {
            int32_t values[9];
            std::memcpy(values, matrix, sizeof values);
            m_facts.orientation = orientationOf(values, &m_facts.rotation, &m_facts.mirrored);
        }
    }
    m_facts.link = movieLink(m_facts.container, m_facts.videoCodec, m_facts.audioCodec);
    return {};
}

}  // namespace quillaby::movies
