#include "imaging/thumbnail_freshness.h"

#include <sys/stat.h>

#include <cstring>

#include "imaging/file_window.h"
#include "imaging/jpeg_header.h"
#include "imaging/thumbnail_geometry.h"

namespace quillaby::imaging {
namespace {

bool isStartOfFrame(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// What JpegHeader tells of a JPEG file, reading only the segments it needs: the frame headers and
// EXIF blocks are copied into a small stand-in header, everything else (ICC profiles, tables) is
// stepped over. The stand-in goes through the same parser as the thumbnail maker's own, so both
// see one orientation.
std::optional<JpegHeader> readJpegHeader(FileWindow& file) {
    const unsigned char* start = file.at(0, 2);
    if (!start || start[0] != 0xff || start[1] != 0xd8) return std::nullopt;
    std::vector<unsigned char> header{0xff, 0xd8};
    off_t pos = 2;
    for (;;) {
        const unsigned char* byte = file.at(pos, 1);
        if (!byte || *byte != 0xff) return std::nullopt;
        while ((byte = file.at(pos, 1)) && *byte == 0xff) ++pos;  // fill bytes
        if (!byte) return std::nullopt;
        const int marker = *byte;
        ++pos;
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;
        if (marker == 0xda) break;
        if (marker == 0xd9) return std::nullopt;
        const unsigned char* lengthBytes = file.at(pos, 2);
        if (!lengthBytes) return std::nullopt;
        const size_t length = size_t{lengthBytes[0]} << 8 | lengthBytes[1];
        if (length < 2) return std::nullopt;
        bool wanted = isStartOfFrame(marker);
        if (marker == 0xe1 && length >= 8) {
            const unsigned char* name = file.at(pos + 2, 6);
            wanted = name && std::memcmp(name, "Exif\0\0", 6) == 0;
        }
        if (wanted) {
            const size_t from = header.size();
            header.resize(from + 2 + length);
            header[from] = 0xff;
            header[from + 1] = static_cast<unsigned char>(marker);
            if (file.read(pos, header.data() + from + 2, length) != length) return std::nullopt;
        }
        pos += static_cast<off_t>(length);
    }
    header.push_back(0xff);
    header.push_back(0xda);
    return JpegHeader::parse(header.data(), header.size());
}

bool isLater(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The last change of a file: the latest of the modification and status-change times of the name
// itself (a symbolic link replaced) and of what it names.
std::optional<timespec> lastChange(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    timespec latest = isLater(info.st_ctim, info.st_mtim) ? info.st_ctim : info.st_mtim;
    if (S_ISLNK(info.st_mode)) {
        if (::stat(path.c_str(), &info) != 0) return std::nullopt;
        for (const timespec& time : {info.st_mtim, info.st_ctim})
            if (isLater(time, latest)) latest = time;
    }
    return latest;
}

}  // namespace

std::optional<PixelSize> uprightImageSize(const std::string& path) {
    {
        FileWindow file(path);
        if (!file) return std::nullopt;
        const unsigned char* magic = file.at(0, 3);
        if (magic && magic[0] == 0xff && magic[1] == 0xd8 && magic[2] == 0xff) {
            const auto header = readJpegHeader(file);
            if (!header || header->width <= 0 || header->height <= 0) return std::nullopt;
            if (header->orientation >= 5) return PixelSize{header->height, header->width};
            return PixelSize{header->width, header->height};
        }
    }
    // Other formats carry no orientation the thumbnail makers apply.
    auto size = readImageSize(path);
    if (!size) return std::nullopt;
    return *size;
}

bool isThumbnailCurrent(const std::string& thumbnail, const std::string& picture,
                        const std::vector<std::string>& madeFrom, int longSide) {
    FileWindow file(thumbnail);
    if (!file) return false;
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 4) return false;
    for (const std::string& source : madeFrom) {
        const auto changed = lastChange(source);
        if (!changed || !isLater(info.st_mtim, *changed)) return false;
    }

    const auto header = readJpegHeader(file);
    if (!header) return false;
    const unsigned char* end = file.at(info.st_size - 2, 2);
    if (!end || end[0] != 0xff || end[1] != 0xd9) return false;
    const auto upright = uprightImageSize(picture);
    return upright && fitLongSide(*upright, longSide) == PixelSize{header->width, header->height};
}

}  // namespace quillaby::imaging
