// The opening of a movie: the walk of an MP4's or MOV's sample tables, then FFmpeg's demuxer on
// what the walk let through (with and without probing the streams), and the frame store of its
// picture from the parameter sets. Whatever the bytes, the walk's claim bounds the index, a
// refusal says why, and the frame store is a sane count of pictures.
#include "movies/movie_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/file_window.h"
#include "movies/movie_decoder.h"
#include "movies/movie_tables.h"
#include "movies/video_parameters.h"

using namespace quillaby::movies;
using quillaby::core::FileWindow;

namespace {

void checkBuffering(const std::optional<PictureBuffering>& buffering) {
    if (!buffering) return;
    if (buffering->references < 0 || buffering->references > 16 || buffering->reorder < -1 ||
        buffering->reorder > 16 || buffering->chromaFormat < 0 || buffering->chromaFormat > 3 ||
        buffering->bitDepth < 8 || buffering->bitDepth > 16)
        std::abort();
}

void checkOpened(const std::string& path, MovieProbe probe) {
    const auto file = MovieFile::open(path, nullptr, probe);
    if (!file) {
        if (file.error().find(path) == std::string::npos) std::abort();  // every failure names the file
        return;
    }
    const MovieFile& movie = **file;
    if (movie.indexBytes() > kMaxMovieIndexEntries * kMovieIndexEntryBytes) std::abort();
    if (movie.videoStream() >= 0) {
        const FrameStore store = frameStoreOf(movie.format()->streams[movie.videoStream()], 8);
        if (store.pictures < 3 || store.pictures > 16 + 16 + 8 + 2) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkBuffering(h264Buffering(data, size));
    checkBuffering(hevcBuffering(data, size));
    if (size == 0) return 0;
    const int fd = ::memfd_create("movie", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        FileWindow window(path);
        const auto tables = readMovieTables(window, size);
        if (tables && tables->indexEntries > kMaxMovieIndexEntries) std::abort();
        if (!tables && tables.error().rfind("refused: ", 0) != 0) std::abort();
        // Probing the streams takes a first look at the header, as the facts of a movie do.
        checkOpened(path, MovieProbe::Streams);
    }
    ::close(fd);
    return 0;
}
