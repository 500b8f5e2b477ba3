#pragma once
#include <string>

#include "core/job_host.h"
#include "core/job_result.h"

namespace quillaby::album {

// Copies every file of a style's resource folder into target, the album folder's img folder
// (created when missing), in file-name order. A file already there is never overwritten, so pages made
// earlier keep the resources they were made with. A style without a resource folder has nothing to copy.
// Stops at the first file that cannot be copied. Only what lies inside the folder is published: a resource
// folder that is itself a symbolic link, and links to files outside it, are not copied (a warning names
// them). A copy is never readable by more people than its source.
core::JobResult copyStyleResources(const std::string& resourceFolder, const std::string& target,
                                   core::JobHost& host);

}  // namespace quillaby::album
