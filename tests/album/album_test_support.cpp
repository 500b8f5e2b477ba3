/*
 * Implements the album test helpers: writing and reading files, a grey JPEG encoded with
 * turbojpeg, sorted folder listings, the marker style, a ready application folder, and date
 * masking so generated pages compare stably. compile and compileIndex build an albumJob from the
 * session and run the compilers on it.
 */
#include "tests/album/album_test_support.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "album/album_compiler.h"
#include "album/album_index_compiler.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "album/album_style.h"

namespace fs = std::filesystem;

namespace quillaby::album::test {

AlbumResult compile(AlbumSession& session, core::JobHost& host) {
    AlbumResult result = compileAlbum(albumJob(session), host);
    // Writing the style used back into the session lets a later compile or openFolder start from
    // the style this one actually used.
    session.selectedStyle = result.styleUsed;
    return result;
}

core::JobResult compileIndex(const AlbumSession& session, core::JobHost& host) {
    return compileAlbumIndex(albumJob(session), host);
}

void writeFile(const std::string& path, const std::string& content) {
    // Parent folders are made first, so callers can name deep paths directly. A failed write
    // throws, so a test stops instead of reading a missing file.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeJpeg(const std::string& path, int width, int height, unsigned char grey) {
    // Width, height and 3 RGB bytes per pixel, all set to one grey. The cast to size_t comes
    // before the multiply so large sizes do not overflow int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, grey);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 80, 0);
    // The handle is destroyed before any throw, so a failed encode does not leak it.
    tjDestroy(handle);
    if (failed) throw std::runtime_error("cannot encode " + path);
    writeFile(path, std::string(reinterpret_cast<char*>(jpeg), size));
    // The encoded bytes are freed only after writeFile has copied them into a string.
    tjFree(jpeg);
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder end the loop with no names instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so names are sorted for stable comparisons.
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::string markerStyle() {
    std::string style = "[0]";
    for (size_t k = 0; k < kStylePlaceholders.size(); ++k)
        style += std::string(kStylePlaceholders[k]) + "[" + std::to_string(k + 1) + "]";
    return style;
}

std::string makeApplicationFolder(const std::string& root) {
    const std::string app = root + "/app";
    writeFile(app + "/HTML/~Default.htm", markerStyle());
    writeFile(app + "/HTML/~Default/a.css", "body{}");
    writeFile(app + "/HTML/~Default/b.gif", "GIF89a");
    writeJpeg(app + "/noimage.jpg", 50, 40);
    return app;
}

std::string maskDate(const std::string& page) {
    // Any " on d/d/d" date becomes " on DATE", so pages compare stably whatever the run's date.
    static const std::regex date(" on [0-9]+/[0-9]+/[0-9]+");
    return std::regex_replace(page, date, " on DATE");
}

}  // namespace quillaby::album::test
