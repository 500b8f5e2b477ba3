// A photo's pictures for the album made over and over on one thread, as the album's workers make
// them (after one round not counted): prints the median CPU and wall milliseconds per photo and the bytes of
// each picture, and writes the pictures of the last round to a folder.
//   web_copy_bench thumb|web|all REPS OUT_FOLDER PHOTO
// thumb: the thumbnail alone; web: thumbnail and web copy from one decode; all: with the sharp
// thumbnail too. The thumbnail's long side is 160.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomic_file.h"
#include "imaging/thumbnail_maker.h"
#include "imaging/vips_runtime.h"

namespace {

double cpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void write(const std::string& path, const quillaby::imaging::EncodedPicture& picture) {
    if (picture.jpeg.empty()) return;
    const auto written = quillaby::core::writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()));
    if (!written) std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillaby::imaging;
    if (argc != 5) {
        std::fprintf(stderr, "usage: web_copy_bench thumb|web|all REPS OUT_FOLDER PHOTO\n");
        return 2;
    }
    setVipsProgramName(argv[0]);
    const std::string mode = argv[1];
    const int reps = std::max(1, std::stoi(argv[2]));
    const std::string out = std::string(argv[3]) + "/";
    const std::string photo = argv[4];
    const PictureRequest request{160, mode == "all", mode != "thumb"};
    ThumbnailMaker maker;
    std::vector<double> cpu, wall;
    // One round first, not counted: the buffers a worker keeps between photos are then in place.
    ThumbnailAndDisplayCopy pictures = maker.makePictures(photo, request);
    for (int i = 0; i < reps; ++i) {
        const double cpu0 = cpuMs();
        const auto wall0 = std::chrono::steady_clock::now();
        pictures = maker.makePictures(photo, request);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count());
        cpu.push_back(cpuMs() - cpu0);
        if (!pictures.thumbnail.ok()) {
            std::fprintf(stderr, "%s: %s\n", photo.c_str(), pictures.thumbnail.error.c_str());
            return 1;
        }
    }
    write(out + "thumbnail.jpg", pictures.thumbnail);
    write(out + "sharp.jpg", pictures.sharpThumbnail);
    write(out + "web.jpg", pictures.displayCopy);
    std::printf(
        "%s: %.1f ms CPU, %.1f ms wall (medians of %d); thumbnail %zu B, sharp %zu B, web copy %zu B\n",
        mode.c_str(), median(cpu), median(wall), reps, pictures.thumbnail.jpeg.size(),
        pictures.sharpThumbnail.jpeg.size(), pictures.displayCopy.jpeg.size());
    return 0;
}
