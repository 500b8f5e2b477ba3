/*
 * Lists, tests and finds files on a POSIX file system. listMatching gives regular-file names,
 * optionally filtered by patterns, sorted in fileNameLess order. resolveIgnoringCase walks a path
 * part by part, replacing each missing part with the entry of the same letters in other case. When
 * any step fails, it returns the path as given. The existence tests go through stat, which follows
 * symbolic links.
 */
#include "core/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/file_names.h"
#include "core/system_error.h"

namespace fs = std::filesystem;

namespace quillaby::core {

namespace {

// A null patterns takes every name.
Result<FileNames> listMatching(const std::string& folder, const std::vector<std::string>* patterns) {
    FileNames names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return Failure{"Cannot list " + folder + ": " + error.message()};
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        // The pattern test runs first, as it needs no system call; is_regular_file follows links,
        // so a link to a file is listed.
        if (patterns && !matchesPatterns(name, *patterns)) continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;  // folders, dangling links, devices
        names.push_back(std::move(name));
    }
    // Sorted so that a listing does not depend on the order the folder gives its entries in.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return fileNameLess(a, b); });
    return names;
}

bool entryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of folder named name in other letters; of several, the first in byte order, so the
// answer does not depend on the order the folder lists them in.
std::optional<std::string> entryIgnoringCase(const std::string& folder, const std::string& name) {
    std::optional<std::string> found;
    std::error_code error;
    // An iteration error ends the scan with what was found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (equalsIgnoringCase(entry, name) && (!found || entry < *found)) found = std::move(entry);
    }
    return found;
}

}  // namespace

Result<FileNames> listFiles(const std::string& folder, const std::vector<std::string>& patterns) {
    return listMatching(folder, &patterns);
}

Result<FileNames> listAllFiles(const std::string& folder) { return listMatching(folder, nullptr); }

std::string resolveIgnoringCase(const std::string& path) {
    // The exact path is tried first, so an existing file needs no folder reads.
    if (path.empty() || fileExists(path)) return path;
    // Component by component, so that a folder written in other letters is found as well.
    std::string resolved = path.front() == '/' ? "/" : "";
    size_t start = 0;
    // <= makes the last part count, whether after a final slash or with no slash at all; a
    // trailing slash yields an empty part, which is skipped.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        std::string next = resolved + part;
        // ".." is kept as written.
        if (part != ".." && !entryExists(next)) {
            const auto match = entryIgnoringCase(resolved.empty() ? "." : resolved, part);
            // When no entry matches a part, the search ends and the path comes back unchanged.
            if (!match) return path;
            next = resolved + *match;
        }
        // Example: "Photos/beach.JPG" in a folder holding "photos/Beach.jpg". "Photos" is missing,
        // so "photos" is found, then "beach.JPG" becomes "Beach.jpg", giving "photos/Beach.jpg".
        resolved = slash < path.size() ? next + "/" : next;
    }
    // The result must be a regular file; a folder, or a path that does not exist, gives back the
    // original path.
    return fileExists(resolved) ? resolved : path;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status ensureFolder(const std::string& path) {
    if (folderExists(path)) return {};
    // EEXIST can come from another creator running at the same moment, and counts as success only
    // when what exists is a folder.
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && folderExists(path))) return {};
    return Failure{systemError("Cannot create the folder", path, errno)};
}

}  // namespace quillaby::core
