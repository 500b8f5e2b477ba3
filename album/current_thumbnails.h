#pragma once
#include <string>
#include <vector>

#include "imaging/thumbnail_generator.h"

namespace quillaby::album {

// Leaves out of a folder's thumbnail job the pictures whose thumbnails are current
// (imaging/thumbnail_freshness.h): they move from thumbnails.photos and thumbnails.movies to
// thumbnails.kept, the rest keep their order. A movie's thumbnail must also be newer than the
// movie itself, so a movie added under the name of a deleted photo gets its placeholder. A
// thumbnail name that several pictures share (a.jpg beside a.gif or a.avi) is never kept: the
// whole group is made again in the usual order, so the picture a full run writes last wins.
// remade: pictures whose thumbnail file may hold another picture's though it looks current (one
// that took a distinct name while its name was shared, and now has it back); never kept.
void keepCurrentThumbnails(imaging::ThumbnailJob& thumbnails, const std::string& imageFolder,
                           const std::vector<std::string>& remade = {});

// Whether target holds what making the thumbnail of the photo named `name` at `source` again
// would write, by the rule of its kind: the newer kinds' sizes are not read from headers.
// madeFrom: the files it must be newer than (the photo, and whatever else chose it).
bool isPhotoPictureCurrent(const std::string& name, const std::string& source, const std::string& target,
                           const std::vector<std::string>& madeFrom, int longSide);

}  // namespace quillaby::album
