// Times the album page of a large folder whose thumbnails already exist: the folder listing, one
// header read per thumbnail, the page text and its atomic write. No thumbnail is made.
//
//   album_page_bench [PHOTOS] [RUNS]     (defaults 10000 and 5)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "album/album_compiler.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "core/job_host.h"
#include "imaging/vips_runtime.h"
#include "tests/album/album_test_support.h"

using namespace quillaby::album;
namespace core = quillaby::core;

namespace {

// A host that is silent, never cancels and answers every question no, so the runs need no window;
// the fixed dates keep every run's page text the same.
class QuietHost : public core::JobHost {
public:
    void setProgressStatus(const std::string&) override {}
    void doPercent(int) override {}
    void pumpEvents() override {}
    bool cancelRequested() const override { return false; }
    void setMainStatus(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
    void showInformation(const std::string&) override {}
    void showWarning(const std::string&) override {}
    void pictureFailed(const std::string&, const std::string&) override {}
    void openDocument(const std::string&) override {}
    std::string longDate(const core::CalendarDate&) const override { return "Friday, December 07, 2001"; }
    std::string shortDate(const core::CalendarDate&) const override { return "12/7/2001"; }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi turns text that is not a number into 0, which means zero photos or zero runs.
    const int photos = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    quillaby::imaging::setVipsProgramName(argv[0]);

    test::TempFolder temp;
    const std::string app = test::makeApplicationFolder(temp.path());
    const std::string folder = temp.path() + "/Photos/Trip";
    // One real 160x120 JPEG is made and its bytes are copied to every thumbnail, so each header
    // read finds a valid picture.
    test::writeJpeg(folder + "/index/sample.jpg", 160, 120);
    const std::string thumbnail = test::readFile(folder + "/index/sample.jpg");
    for (int i = 0; i < photos; ++i) {
        char name[32];
        // Gives IMG_00000 through IMG_09999 at the default count.
        std::snprintf(name, sizeof name, "IMG_%05d", i);
        // The photo bytes are not an image; this works only because autoThumbnails is off and
        // every thumbnail already exists.
        test::writeFile(folder + "/" + name + ".JPG", "photo bytes are never read");
        test::writeFile(folder + "/index/" + name + ".jpg", thumbnail);
    }
    // After this the thumbnail folder holds exactly one thumbnail per photo.
    std::filesystem::remove(folder + "/index/sample.jpg");

    QuietHost host;
    // Large enough that the first successful run always replaces it.
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // A new session each run, so opening and listing the folder is timed every time.
        AlbumSession session(app);
        session.settings.autoThumbnails = false;
        session.settings.autoIndex = false;
        session.settings.automatedMode = true;
        if (!session.openFolder(folder, host)) return 1;
        const core::JobResult result = compileAlbum(albumJob(session), host);
        const double seconds = secondsSince(start);
        if (!result.ok()) {
            std::fprintf(stderr, "compile failed: %s\n", result.reason.c_str());
            return 1;
        }
        // The fastest run is reported, which filters out runs slowed by a cold cache or other
        // load.
        best = std::min(best, seconds);
        std::printf("run %d: %d photos, folder opened and page written in %.3f s\n", run + 1, photos,
                    seconds);
    }
    // The page lands in the collection's Album folder, above the image folder, named after the
    // folder.
    const auto page = std::filesystem::file_size(temp.path() + "/Photos/Album/Trip.htm");
    std::printf("best: %.3f s for %d photos (page %ju bytes)\n", best, photos, static_cast<uintmax_t>(page));
    return 0;
}
