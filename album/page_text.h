#pragma once
// Pieces shared by the album page and the album index page.

#include <cstddef>
#include <string>

#include "album/job_host.h"
#include "album/job_result.h"
#include "imaging/image_size.h"

namespace quillaby::album {

// ProgressPercent after item i of n (counted from 0): the whole part of 100 x ((i + 1) / n), the
// division done first (three items give 33, 66, 100).
int progressPercent(size_t i, size_t n);

// The box of a movie or of a photo without thumbnail: thumbnailSize wide, the height of a
// 648 x 488 landscape photo at that width, cut to whole pixels.
imaging::PixelSize defaultThumbnailBox(int thumbnailSize);

// An image folder at the root of the file system has no collection folder to put an album in:
// warns through host and returns the stop.
JobResult rootFolderStop(JobHost& host);

// A picture cell: <a href="HREF"><img src="SRC" width=.. height=.. alt="ALT" ...></a>. The caller
// passes href and src already in link form and alt in text form.
void appendPictureCell(std::string& page, const std::string& href, const std::string& src,
                       const std::string& alt, const imaging::PixelSize& box);

}  // namespace quillaby::album
