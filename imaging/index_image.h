#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/job_host.h"
#include "core/job_result.h"
#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// Where an album index image comes from and goes to; the album layout decides both.
struct IndexImageTarget {
    std::string sourceName;  // bare file name of the chosen photo; empty when none is chosen
    std::string sourcePath;
    std::string targetPath;  // its folder is created when missing
};

// Writes the album index image of target.sourcePath to target.targetPath, its longer side
// longSide pixels, with a comment segment naming the photo. makePicture, when given, supplies that
// picture (made ahead on another thread); it is called at most once, when the picture is due. A
// picture that cannot be written is a failed picture: counted in the result, whose reason ("Failed
// to save to JPG: ...") the caller tells, as nothing is shown here; the older index image is then
// removed, as it shows a photo that is no longer the album's choice.
core::JobResult createIndexImage(const IndexImageTarget& target, int longSide, core::JobHost& host,
                                 const std::function<EncodedPicture()>& makePicture = {});

// The photo an index image was made from, as its comment segment names it (createIndexImage writes
// one); nothing when the file is no index image of ours or cannot be read.
std::optional<std::string> indexImageSourceName(const std::string& indexImage);

// The longest side in pixels of an index image of the given size setting.
int indexImageLongSide(float indexImageSize);

}  // namespace quillaby::imaging
