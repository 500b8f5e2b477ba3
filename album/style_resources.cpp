#include "album/style_resources.h"

#include <unistd.h>

#include "album/atomic_file.h"
#include "album/workspace.h"

namespace quillaby::album {

JobResult copyStyleResources(const std::string& resourceFolder, const std::string& albumFolder, JobHost& host) {
    const FileListing sources = listAllFiles(resourceFolder);
    if (!sources.ok)
        return JobResult::stopped("The album style's resources cannot be copied. " + sources.error);

    const std::string target = albumFolder + "img/";
    std::string error;
    if (!ensureFolder(target, &error)) return JobResult::stopped(error);
    host.pumpEvents();

    for (const std::string& name : sources.names) {
        if (::access((target + name).c_str(), F_OK) == 0) continue;
        host.setProgressStatus("Copying HTML Resource..." + name);
        if (!copyFileAtomically(resourceFolder + name, target + name, &error)) return JobResult::stopped(error);
        host.pumpEvents();
    }
    return {};
}

}  // namespace quillaby::album
