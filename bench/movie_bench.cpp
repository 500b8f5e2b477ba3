// One movie operation in a process of its own, so that bench/movies.sh can time it and read its
// peak memory:
//   movie_bench poster MOVIE LONG_SIDE [OUT.ppm]
//   movie_bench remux MOVIE OUT.mp4
//   movie_bench copy MOVIE OUT.mp4
//   movie_bench facts MOVIE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "movies/movie_file.h"
#include "movies/movie_poster.h"
#include "movies/movie_remux.h"
#include "movies/movie_transcoder.h"

using namespace quillaby::movies;

namespace {

// CPU time of the whole process in milliseconds, all threads included.
double cpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// ru_maxrss is the peak, in kilobytes on Linux, so this is the highest resident memory so far, not
// the current amount.
long residentMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

int poster(const std::string& movie, int longSide, const char* out) {
    // The poster's own cost, apart from starting a process that links every library of ours.
    const long before = residentMb();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMs();
    auto made = makeMoviePoster(movie, longSide);
    // The timing is printed before success is checked, so a failed poster is measured too.
    std::fprintf(stderr, "poster alone: %.0f ms wall, %.0f ms CPU; peak %ld MB, %ld MB before it\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                 cpuMs() - cpuStart, residentMb(), before);
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        return 1;
    }
    std::printf("%d x %d at %.2f s\n", made->width, made->height, made->seconds);
    if (out) {
        std::FILE* file = std::fopen(out, "wb");
        // The size line has already been printed; only the file write failed.
        if (!file) return 1;
        // Written as a binary PPM: a P6 header, then the raw RGB bytes.
        std::fprintf(file, "P6\n%d %d\n255\n", made->width, made->height);
        std::fwrite(made->rgb.data(), 1, made->rgb.size(), file);
        std::fclose(file);
    }
    return 0;
}

const char* linkText(MovieLink link) {
    switch (link) {
        case MovieLink::Original:
            return "original";
        case MovieLink::Remux:
            return "remux";
        case MovieLink::BrowserCopy:
            return "browser copy";
        case MovieLink::NoPicture:
            return "no picture";
    }
    // Reached only for a value outside the four listed links.
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: movie_bench poster|remux|copy|facts MOVIE [ARGS]\n");
        return 2;
    }
    const std::string command = argv[1];
    // A poster request without LONG_SIDE falls through to "unknown command", as do remux and copy
    // without OUT.
    if (command == "poster" && argc >= 4)
        return poster(argv[2], std::atoi(argv[3]), argc > 4 ? argv[4] : nullptr);
    if (command == "facts") {
        auto file = MovieFile::open(argv[2]);
        if (!file) {
            std::fprintf(stderr, "%s\n", file.error().c_str());
            return 1;
        }
        const MovieFacts& facts = (*file)->facts();
        // A movie without sound shows "-" in the audio codec's place.
        std::printf("%s %s %s %dx%d %.2f s, turned %d%s, %s\n", facts.container.c_str(),
                    facts.videoCodec.c_str(), facts.audioCodec.empty() ? "-" : facts.audioCodec.c_str(),
                    facts.width, facts.height, facts.seconds, facts.rotation,
                    facts.mirrored ? " mirrored" : "", linkText(facts.link));
        return 0;
    }
    if (command == "remux" && argc >= 4) {
        auto done = remuxMovie(argv[2], argv[3]);
        if (!done) {
            std::fprintf(stderr, "%s\n", done.error().c_str());
            return 1;
        }
        std::printf("%s\n", soundHandlingText(*done));
        return 0;
    }
    if (command == "copy" && argc >= 4) {
        // The carriage return rewrites one progress line on stderr, keeping stdout free for the
        // result.
        auto done =
            makeBrowserCopy(argv[2], argv[3], [](int percent) { std::fprintf(stderr, "\r%3d%%", percent); });
        // Ends the progress line, whether or not the copy succeeded.
        std::fprintf(stderr, "\n");
        if (!done) {
            std::fprintf(stderr, "%s\n", done.error().c_str());
            return 1;
        }
        std::printf("%d x %d, %s\n", done->size.width, done->size.height, soundHandlingText(done->sound));
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
