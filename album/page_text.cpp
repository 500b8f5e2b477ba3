/*
 * Helpers both album pages use: a progress share, the fallback picture box, the root-folder stop
 * and a bare picture cell appended to a page string.
 */
#include "album/page_text.h"

namespace quillaby::album {

int progressPercent(size_t i, size_t n) {
    const double share = static_cast<double>(i + 1) / static_cast<double>(n);
    return static_cast<int>(100 * share);
}

// The multiply comes first and integer division cuts: 160 gives 160 x 488 = 78080, and 78080 / 648
// = 120, so a 160 x 120 box.
imaging::PixelSize defaultThumbnailBox(int thumbnailSize) { return {thumbnailSize, thumbnailSize * 488 / 648}; }

JobResult rootFolderStop(JobHost& host) {
    static constexpr const char* kText = "Albums can only be made for a folder inside another folder.";
    host.showWarning(kText);
    JobResult result = JobResult::stopped(kText);
    // Records that host has already shown kText to the user.
    result.userInformed = true;
    return result;
}

void appendPictureCell(std::string& page, const std::string& href, const std::string& src,
                       const std::string& alt, const imaging::PixelSize& box) {
    page += "<a href=\"";
    page += href;
    page += "\"><img src=\"";
    page += src;
    page += "\" width=\"";
    page += std::to_string(box.width);
    page += "\" height=\"";
    page += std::to_string(box.height);
    page += "\" alt=\"";
    page += alt;
    page += "\" align=\"middle\" border=\"0\"></a>";
}

}  // namespace quillaby::album
