// Thumbnails (and display copies) of the photos named, one after another on one thread, written
// to a folder: prints the wall and CPU milliseconds per photo, the bytes written and the peak
// resident memory of the process.
//   heic_bench thumb|both LONG_SIDE OUT_FOLDER PHOTO...
// thumb: the album's thumbnail maker (any kind); both: thumbnail and display copy from one decode.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/atomic_file.h"
#include "imaging/display_copy.h"
#include "imaging/thumbnail_maker.h"
#include "imaging/vips_runtime.h"

namespace {

double cpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillaby::imaging;
    if (argc < 5) {
        std::fprintf(stderr, "usage: heic_bench thumb|both LONG_SIDE OUT_FOLDER PHOTO...\n");
        return 2;
    }
    setVipsProgramName(argv[0]);
    const std::string mode = argv[1];
    const int longSide = std::stoi(argv[2]);
    const std::string out = std::string(argv[3]) + "/";
    ThumbnailMaker maker;
    int failed = 0;
    long long bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMs();
    for (int i = 4; i < argc; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        if (mode == "both") {
            const WrittenPictures written =
                writeThumbnailAndDisplayCopy(argv[i], out + name, longSide, out + "web-" + name);
            failed += !written.ok();
        } else {
            const EncodedPicture picture = maker.make(argv[i], longSide);
            if (!picture.ok()) {
                ++failed;
                std::fprintf(stderr, "%s: %s\n", argv[i], picture.error.c_str());
                continue;
            }
            bytes += static_cast<long long>(picture.jpeg.size());
            if (!quillaby::core::writeFileAtomically(
                    out + name, {reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()}))
                ++failed;
        }
    }
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuMs() - cpuStart;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const int photos = argc - 4;
    std::printf("%s: %d photos, %.1f ms/photo wall, %.1f ms/photo CPU, peak %ld MB, %d failed\n",
                mode.c_str(), photos, wall / photos, cpu / photos, usage.ru_maxrss / 1024, failed);
    return failed ? 1 : 0;
}
