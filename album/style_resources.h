#pragma once
#include <string>

#include "album/job_host.h"
#include "album/job_result.h"

namespace quillaby::album {

// Copies every file of a style's resource folder into AlbumFolder/img/ (created when missing),
// in file-name order. A file already there is never overwritten, so pages made earlier keep the
// resources they were made with. Stops at the first file that cannot be copied.
JobResult copyStyleResources(const std::string& resourceFolder, const std::string& albumFolder, JobHost& host);

}  // namespace quillaby::album
