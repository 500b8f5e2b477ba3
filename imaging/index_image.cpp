#include "imaging/index_image.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "core/atomic_file.h"
#include "imaging/memory_gate.h"
#include "imaging/thumbnail_maker.h"

namespace quillaby::imaging {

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
    const std::string_view bytes(reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size());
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
