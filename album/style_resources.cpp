#include "album/style_resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "album/album_layout.h"
#include "core/atomic_file.h"
#include "core/file_system.h"
#include "core/system_error.h"

namespace quillaby::album {

namespace {

// The real path of path (no links, no "." or ".."); "" when it cannot be had.
std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string real(resolved);
    std::free(resolved);
    return real;
}

// The file to copy for the entry name of the resource folder whose real path is folder: the entry
// itself when it is a regular file, the file a link leads to when that lies inside the folder too;
// "" for anything else (a link out of the folder could publish any file its user can read).
std::string sourceInside(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) return {};
    if (S_ISREG(entry.st_mode)) return path;
    if (!S_ISLNK(entry.st_mode)) return {};
    const std::string target = realPath(path);
    if (!target.starts_with(folder + "/") || !core::fileExists(target)) return {};
    return target;
}

}  // namespace

core::JobResult copyStyleResources(const std::string& resourceFolder, const std::string& target,
                                   core::JobHost& host) {
    // Styles with inline CSS and no pictures are normal: no folder, nothing to copy.
    std::string named = resourceFolder;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    struct stat folderInfo {};
    if (::lstat(named.c_str(), &folderInfo) != 0) return {};
    if (S_ISLNK(folderInfo.st_mode)) {
        host.showWarning("The album style's resources were not copied: " + resourceFolder +
                         " is a link to another folder, whose files are not the style's to publish.");
        return {};
    }
    if (!S_ISDIR(folderInfo.st_mode)) return {};
    const std::string folder = realPath(named);
    const auto sources = core::listAllFiles(named);
    if (folder.empty() || !sources)
        return core::JobResult::stopped(
            "The album style's resources cannot be copied. " +
            (sources ? core::systemError("Cannot read", named, errno) : sources.error()));
    if (const core::Status made = core::ensureFolder(target); !made)
        return core::JobResult::stopped(made.error());
    host.pumpEvents();
    std::string refused;
    size_t refusedCount = 0;
    for (const std::string& name : *sources) {
        if (::access((target + name).c_str(), F_OK) == 0) continue;
        const std::string source = sourceInside(folder, name);
        if (source.empty()) {
            if (++refusedCount <= 5) refused += (refused.empty() ? "" : ", ") + name;
            continue;
        }
        host.setProgressStatus("Copying HTML Resource..." + name);
        if (const core::Status copied = core::copyFileAtomically(source, target + name); !copied)
            return core::JobResult::stopped(copied.error());
        host.pumpEvents();
    }
    if (!refused.empty())
        host.showWarning(
            "These resources of the album style were not copied, as they are links to files "
            "outside its folder " +
            resourceFolder + ": " + refused +
            (refusedCount > 5 ? " and " + std::to_string(refusedCount - 5) + " more" : ""));
    return {};
}

}  // namespace quillaby::album
