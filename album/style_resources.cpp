#include "album/style_resources.h"

#include <unistd.h>

#include "album/workspace.h"
#include "core/atomic_file.h"

namespace quillaby::album {

core::JobResult copyStyleResources(const std::string& resourceFolder, const std::string& albumFolder,
                                   core::JobHost& host) {
    // Styles with inline CSS and no pictures are normal: no folder, nothing to copy.
    if (::access(resourceFolder.c_str(), F_OK) != 0) return {};
    const auto sources = listAllFiles(resourceFolder);
    if (!sources)
        return core::JobResult::stopped("The album style's resources cannot be copied. " + sources.error());
    const std::string target = albumFolder + "img/";
    if (const core::Status made = ensureFolder(target); !made) return core::JobResult::stopped(made.error());
    host.pumpEvents();
    for (const std::string& name : *sources) {
        if (::access((target + name).c_str(), F_OK) == 0) continue;
        host.setProgressStatus("Copying HTML Resource..." + name);
        if (const core::Status copied = core::copyFileAtomically(resourceFolder + name, target + name);
            !copied)
            return core::JobResult::stopped(copied.error());
        host.pumpEvents();
    }
    return {};
}

}  // namespace quillaby::album
