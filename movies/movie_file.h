#pragma once
// A movie opened for reading: the container's header, its picture and sound streams, and what a
// browser makes of it. Only the header is read (and, for containers that do not say what their
// streams hold, as little of the streams as tells it), so opening a 4 GB movie costs milliseconds.

#include <atomic>
#include <memory>
#include <string>

#include "core/result.h"

struct AVFormatContext;

namespace quillaby::movies {

// What the album links for a movie.
enum class MovieLink {
    Original,     // a browser plays the file as it is
    Remux,        // its streams play in a browser once copied into MP4 (no re-encoding)
    BrowserCopy,  // its picture must be re-encoded (HEVC, MPEG-2, MPEG-4 Part 2, ...)
    NoPicture,    // sound only: there is no picture to show or copy
};

// How the decoded picture is turned upright: first swap rows and columns (transpose), then mirror
// left-right (flipX) and top-bottom (flipY). Rotations by 90, 180, 270 degrees and mirror images
// are all one of these eight.
struct MovieOrientation {
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;
    bool operator==(const MovieOrientation&) const = default;
};

struct MovieFacts {
    std::string container;   // "mp4", "m4v", "mov", "3gp", "webm", "matroska", or the demuxer's name
    std::string videoCodec;  // FFmpeg's codec name ("h264", "hevc", "vp9"); empty without a picture
    std::string audioCodec;  // empty without sound
    int width = 0;           // the coded picture, before rotation
    int height = 0;
    double seconds = 0;  // the duration; 0 when the file does not say
    int rotation = 0;    // degrees clockwise the picture is turned for display: 0, 90, 180, 270
    bool mirrored = false;
    MovieOrientation orientation;
    MovieLink link = MovieLink::NoPicture;
};

// What a browser can do with a movie of this container and these codecs (FFmpeg's names; an empty
// audio codec means no sound): play it, play its streams after a remux into MP4, or nothing.
MovieLink movieLink(const std::string& container, const std::string& videoCodec,
                    const std::string& audioCodec);

// The orientation a display matrix (nine 16.16 fixed-point numbers) asks for, and its rotation.
MovieOrientation orientationOf(const int32_t matrix[9], int* clockwiseDegrees, bool* mirrored);

// How much of a movie is read on opening. Copying packets into another container needs their
// decoding times, which Matroska does not store: the streams are then probed (a few frames).
enum class MovieProbe { Header, Streams };

class MovieFile {
public:
    // Opens the movie at path. When cancel is given, setting it interrupts every read within
    // milliseconds (the read then fails).
    static core::Result<std::unique_ptr<MovieFile>> open(const std::string& path,
                                                         const std::atomic<bool>* cancel = nullptr,
                                                         MovieProbe probe = MovieProbe::Header);
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    const MovieFacts& facts() const { return m_facts; }
    const std::string& path() const { return m_path; }
    AVFormatContext* format() const { return m_format; }
    int videoStream() const { return m_video; }  // -1 when none
    int audioStream() const { return m_audio; }  // -1 when none
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
    // Marks every stream but the picture and the sound as not to be read, for a copy of the movie.
    void readOnlyPictureAndSound() const;

private:
    MovieFile() = default;
    core::Status read(const std::string& path, MovieProbe probe);

    std::string m_path;
    const std::atomic<bool>* m_cancel = nullptr;
    AVFormatContext* m_format = nullptr;
    int m_video = -1;
    int m_audio = -1;
    MovieFacts m_facts;
};

}  // namespace quillaby::movies
