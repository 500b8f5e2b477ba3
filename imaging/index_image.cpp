#include "imaging/index_image.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/atomic_file.h"
#include "imaging/memory_gate.h"
#include "imaging/thumbnail_maker.h"

namespace quillaby::imaging {
namespace {

constexpr std::string_view kSourceNote = "index image of ";

// The picture with a comment segment naming its photo, after its first application segment
// (JFIF wants APP0 first).
std::string withSourceNote(std::string_view jpeg, const std::string& sourceName) {
    const std::string note = std::string(kSourceNote) + sourceName;
    if (jpeg.size() < 4 || note.size() > 0xfff0) return std::string(jpeg);
    size_t at = 2;
    if (static_cast<unsigned char>(jpeg[2]) == 0xff && static_cast<unsigned char>(jpeg[3]) == 0xe0 &&
        jpeg.size() >= 6)
        at = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]));
    if (at > jpeg.size()) return std::string(jpeg);
    const size_t length = note.size() + 2;
    std::string segment = {'\xff', '\xfe', static_cast<char>(length >> 8), static_cast<char>(length & 0xff)};
    return std::string(jpeg.substr(0, at)) + segment + note + std::string(jpeg.substr(at));
}

}  // namespace

std::optional<std::string> indexImageSourceName(const std::string& indexImage) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(indexImage.c_str(), "rb"), std::fclose);
    if (!file) return std::nullopt;
    unsigned char head[2];
    if (std::fread(head, 1, 2, file.get()) != 2 || head[0] != 0xff || head[1] != 0xd8) return std::nullopt;
    // The note is among the first segments; anything else stops the walk.
    for (int segments = 0; segments < 4; ++segments) {
        unsigned char marker[4];
        if (std::fread(marker, 1, 4, file.get()) != 4 || marker[0] != 0xff) return std::nullopt;
        const size_t length = (size_t{marker[2]} << 8) | marker[3];
        if (length < 2) return std::nullopt;
        std::string body(length - 2, '\0');
        if (std::fread(body.data(), 1, body.size(), file.get()) != body.size()) return std::nullopt;
        if (marker[1] == 0xfe && body.starts_with(kSourceNote)) return body.substr(kSourceNote.size());
        if (marker[1] < 0xe0 || marker[1] > 0xef) return std::nullopt;
    }
    return std::nullopt;
}

int indexImageLongSide(float indexImageSize) {
    const double rounded = std::round(static_cast<double>(indexImageSize));
    if (!(rounded >= 1)) return 1;  // also NaN
    return rounded > 100000 ? 100000 : static_cast<int>(rounded);
}

core::JobResult createIndexImage(const IndexImageTarget& target, int longSide, core::JobHost& host,
                                 const std::function<EncodedPicture()>& makePicture) {
    const std::filesystem::path outputFolder = std::filesystem::path(target.targetPath).parent_path();
    std::error_code error;
    std::filesystem::create_directories(outputFolder, error);
    if (error)
        return core::JobResult::stopped("Cannot create the folder " + outputFolder.string() + ": " +
                                        error.message());

    host.setProgressStatus("Creating Index Image... " + target.sourceName);
    if (target.sourceName.empty()) return core::JobResult::stopped("No index image is chosen.");

    EncodedPicture picture;
    if (makePicture) {
        picture = makePicture();
    } else {
        picture = ThumbnailMaker().make(target.sourcePath, longSide);
        MemoryGate::releaseParkedMemory();
    }
    if (!picture.ok()) return core::JobResult::stopped(target.sourcePath + ": " + picture.error);
    const std::string bytes = withSourceNote(
        {reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()}, target.sourceName);
    if (const core::Status written = core::writeFileAtomically(target.targetPath, bytes); !written) {
        // info.txt already names the new source: an older picture left under this name would show
        // another photo on the index page. A folder in its place is no picture and stays.
        ::unlink(target.targetPath.c_str());
        // Told by the caller, with whatever else its run has to tell.
        auto result = core::JobResult::stopped(std::string(kSaveFailedMessage) + ": " + written.error());
        result.failedPictures = 1;
        return result;
    }
    return {};
}

}  // namespace quillaby::imaging
