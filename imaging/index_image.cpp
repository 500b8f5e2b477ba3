#include "imaging/index_image.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/memory_gate.h"
#include "imaging/file_window.h"
#include "imaging/jpeg_header.h"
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
    FileWindow file(indexImage);
    if (!file) return std::nullopt;
    const std::optional<JpegHeader> header = JpegHeader::read(file, JpegHeader::Segments::Everything);
    if (!header || !header->comment.starts_with(kSourceNote)) return std::nullopt;
    return header->comment.substr(kSourceNote.size());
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
        core::MemoryGate::releaseParkedMemory();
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
