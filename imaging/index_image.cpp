#include "imaging/index_image.h"

#include <cmath>
#include <filesystem>

#include "imaging/image_size.h"
#include "imaging/memory_gate.h"
#include "imaging/thumbnail_maker.h"

namespace quillaby::imaging {

int indexImageLongSide(float indexImageSize) {
    const double rounded = std::round(static_cast<double>(indexImageSize));
    if (!(rounded >= 1)) return 1;  // also NaN
    return rounded > 100000 ? 100000 : static_cast<int>(rounded);
}

album::JobResult createIndexImage(const std::string& sourcePath, float indexImageSize, album::JobHost& host) {
    return createIndexImage(sourcePath, indexImageSize, host, [&] {
        EncodedPicture picture = ThumbnailMaker().make(sourcePath, indexImageLongSide(indexImageSize));
        MemoryGate::releaseParkedMemory();
        return picture;
    });
}

album::JobResult createIndexImage(const std::string& sourcePath, float /*indexImageSize*/,
                                  album::JobHost& host, const std::function<EncodedPicture()>& makePicture) {
    initImaging(nullptr);
    const auto lastSlash = sourcePath.rfind('/');
    if (lastSlash == std::string::npos)
        return album::JobResult::stopped("The index image source has no folder: " + sourcePath);
    const std::string albumFolder = sourcePath.substr(0, lastSlash);
    const std::string fileName = sourcePath.substr(lastSlash + 1);
    const auto folderSlash = albumFolder.rfind('/');
    if (folderSlash == std::string::npos || folderSlash + 1 == albumFolder.size())
        return album::JobResult::stopped("The album folder has no name: " + sourcePath);
    const std::string albumName = albumFolder.substr(folderSlash + 1);
    const std::string parent = albumFolder.substr(0, folderSlash);
    if (parent.empty())
        return album::JobResult::stopped(
            "The album folder " + albumFolder +
            " is at the top of the file system; there is no folder beside it for the album.");

    const std::string outputFolder = parent + "/Album/img/";
    std::error_code error;
    std::filesystem::create_directory(parent + "/Album/", error);
    if (!error) std::filesystem::create_directory(outputFolder, error);
    if (error)
        return album::JobResult::stopped("Cannot create the folder " + outputFolder + ": " + error.message());

    host.setProgressStatus("Creating Index Image... " + fileName);
    if (fileName.empty())
        return album::JobResult::stopped("No index image is chosen for " + albumFolder + ".");

    const EncodedPicture picture = makePicture();
    if (!picture.ok()) return album::JobResult::stopped(sourcePath + ": " + picture.error);
    if (!writeFileReplacing(outputFolder + albumName + ".jpg", picture.jpeg)) {
        host.showWarning("Failed to save to JPG");
        auto result = album::JobResult::stopped("Failed to save to JPG");
        result.userInformed = true;
        return result;
    }
    return {};
}

}  // namespace quillaby::imaging
