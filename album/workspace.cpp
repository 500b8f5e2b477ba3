/*
 * Says where everything lives and lists what is there. albumLayout turns an image folder into its
 * thumbnail, web and sharp folders, plus collection paths when there is a parent folder on the
 * same device. The path and link builders append names to those folders. listMatching lists
 * regular files, sorted with core::fileNameLess. resolveIgnoringCase finds a path written in other
 * letter case one component at a time. removeAbandonedFiles and ensureFolder prepare the folders
 * that jobs write to.
 */
#include "album/workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/atomic_file.h"
#include "core/file_kinds.h"
#include "core/system_error.h"

namespace fs = std::filesystem;

namespace quillaby::album {

namespace {

// Relative names, used both for paths under the thumbnail folder and for page links that start at
// thumbnailLink.
constexpr const char* kWebLink = "web/";   // the web folder inside the thumbnail folder
constexpr const char* kSharpLink = "2x/";  // the sharp thumbnails inside the thumbnail folder

// With patterns null every regular file is listed; a folder that cannot be opened is a Failure,
// not an empty list.
core::Result<FileNames> listMatching(const std::string& folder, const std::vector<std::string>* patterns) {
    FileNames names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return core::Failure{"Cannot list " + folder + ": " + error.message()};
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        if (patterns && !core::matchesPatterns(name, *patterns)) continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;  // folders, dangling links, devices
        names.push_back(std::move(name));
    }
    // Sorting after the walk makes the order independent of the order the directory returns its
    // entries in.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return core::fileNameLess(a, b); });
    return names;
}

// True for any entry, folders included, unlike fileExists, which accepts regular files only.
bool entryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of folder named name in other letters; of several, the first in byte order, so the
// answer does not depend on the order the folder lists them in.
std::optional<std::string> entryIgnoringCase(const std::string& folder, const std::string& name) {
    std::optional<std::string> found;
    std::error_code error;
    // increment(error) keeps the walk from throwing; an error in the middle ends the search with
    // whatever was found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (core::equalsIgnoringCase(entry, name) && (!found || entry < *found)) found = std::move(entry);
    }
    return found;
}

}  // namespace

// Reads the Linux /proc/self/exe link; if that fails, "." is used instead.
std::string applicationFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    std::string folder = exe.parent_path().string();
    return folder.empty() ? "/" : folder;
}

std::vector<std::string> photoPatterns(bool newKinds) {
    return core::kindPatterns(core::Media::Photo, newKinds ? core::KindSet::All : core::KindSet::Classic);
}

std::vector<std::string> moviePatterns(bool newKinds) {
    return core::kindPatterns(core::Media::Movie, newKinds ? core::KindSet::All : core::KindSet::Classic);
}

core::Result<FileNames> listFiles(const std::string& folder, const std::vector<std::string>& patterns) {
    return listMatching(folder, &patterns);
}

core::Result<FileNames> listAllFiles(const std::string& folder) { return listMatching(folder, nullptr); }

std::string normalFolderPath(const std::string& path) {
    std::error_code error;
    // Example: "/a/b/../c/" becomes "/a/c/" here and "/a/c" after the loop below; if absolute
    // fails, the input is used unchanged.
    std::string text = fs::absolute(fs::path(path), error).lexically_normal().string();
    if (error || text.empty()) text = path;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string folderWithSlash(const std::string& currentPath) {
    if (!currentPath.empty() && currentPath.back() == '/') return currentPath;
    return currentPath + "/";
}

std::string lastName(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    // "/a/b/" gives "b"; "/" trims to "" and gives "".
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

namespace {

// The folder that holds the image folder (a trimmed path), ending in "/"; none for the root and
// for the top folder of a mounted file system (a card, a disk), which is the root of its own
// drive: the folder above it belongs to another file system and is no collection.
std::optional<std::string> collectionFolder(const std::string& trimmed) {
    const size_t slash = trimmed.rfind('/');
    // An empty path (the root once trimmed) has no collection; "/Trip" has slash 0 and gets "/" as
    // its collection.
    if (trimmed.empty() || slash == std::string::npos) return std::nullopt;
    std::string parent = trimmed.substr(0, slash + 1);
    struct stat folderStat {
    }, parentStat{};
    // If either stat fails, the device test is skipped and the parent is returned anyway.
    if (::stat(trimmed.c_str(), &folderStat) == 0 && ::stat(parent.c_str(), &parentStat) == 0 &&
        folderStat.st_dev != parentStat.st_dev)
        return std::nullopt;
    return parent;
}

std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// Example: "/data/Photos/Trip/" gives thumbnail folder "/data/Photos/Trip/index/", web folder
// ".../index/web/", sharp folder ".../index/2x/", and the album page
// "/data/Photos/Album/Trip.htm".
AlbumLayout albumLayout(const std::string& imageFolder) {
    AlbumLayout layout;
    const std::string trimmed = withoutTrailingSlashes(imageFolder);
    layout.imageFolder = trimmed + "/";
    layout.folderName = lastName(trimmed);
    layout.infoFile = infoFileOf(layout.imageFolder);
    layout.thumbnailLink = "index/";
    layout.thumbnailFolder = layout.imageFolder + layout.thumbnailLink;
    layout.webFolder = layout.thumbnailFolder + kWebLink;
    layout.sharpFolder = layout.thumbnailFolder + kSharpLink;

    const auto folder = collectionFolder(trimmed);
    // Without a collection only the folder-local fields are filled, and layout.collection stays
    // empty.
    if (!folder) return layout;
    AlbumLayout::Collection& collection = layout.collection.emplace();
    collection.folder = *folder;
    collection.infoFile = infoFileOf(collection.folder);
    collection.styleFolder = collection.folder + "HTML/";
    collection.albumFolder = collection.folder + "Album/";
    collection.imgFolder = collection.albumFolder + "img/";
    collection.imgLink = "img\\";
    collection.pageName = layout.folderName + ".htm";
    collection.albumPage = collection.albumFolder + collection.pageName;
    collection.indexPage = collection.albumFolder + kIndexPageName;
    collection.indexImage = collection.imgFolder + layout.folderName + ".jpg";
    collection.lockFile = collection.albumFolder + ".quillaby.lock";
    return layout;
}

bool albumPageIsIndexPage(const AlbumLayout& layout) {
    // A folder named "Index" or "INDEX" also counts, because "Index.htm" matches "index.htm" with
    // case ignored.
    return core::equalsIgnoringCase(layout.folderName + ".htm", kIndexPageName);
}

std::string infoFileOf(const std::string& folder) { return folder + "info.txt"; }

std::optional<std::string> imageFolderOfAlbumPage(const std::string& page) {
    // The page lies in COLLECTION/Album/: the collection is the folder above the page's folder.
    const size_t slash = page.rfind('/');
    // A page with no slash, or one lying directly under "/", has no folder above its own.
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    const size_t above = page.rfind('/', slash - 1);
    if (above == std::string::npos) return std::nullopt;
    std::string name = page.substr(slash + 1);
    // Only the last dot is cut, so "Trip.v2.htm" names the folder "Trip.v2".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    // Example: "/data/Photos/Album/Trip.htm" gives "/data/Photos/Trip/".
    return page.substr(0, above + 1) + name + "/";
}

std::string thumbnailName(const std::string& name) { return core::thumbnailName(name); }

std::string thumbnailPath(const AlbumLayout& layout, const std::string& name) {
    return layout.thumbnailFolder + thumbnailName(name);
}

std::string sharpThumbnailPath(const AlbumLayout& layout, const std::string& name) {
    return layout.sharpFolder + thumbnailName(name);
}

std::string sharpThumbnailLink(const AlbumLayout& layout, const std::string& thumbnailNameLink) {
    return layout.thumbnailLink + kSharpLink + thumbnailNameLink;
}

// The whole name is kept before ".jpg", so Beach.JPG and Beach.PNG get different copies.
std::string displayCopyPath(const AlbumLayout& layout, const std::string& name) {
    return layout.webFolder + name + ".jpg";
}

std::string webMoviePath(const AlbumLayout& layout, const std::string& name) {
    return layout.webFolder + name + ".mp4";
}

std::string displayCopyLink(const AlbumLayout& layout, const std::string& nameLink) {
    return layout.thumbnailLink + kWebLink + nameLink + ".jpg";
}

std::string webMovieLink(const AlbumLayout& layout, const std::string& nameLink) {
    return layout.thumbnailLink + kWebLink + nameLink + ".mp4";
}

std::string moviePlaceholderPath(const std::string& applicationFolder, const std::string& movieName) {
    return applicationFolder + (core::matchesPatterns(movieName, {"*.avi"}) ? "/AVI.jpg" : "/MPEG.jpg");
}

std::string noImagePath(const std::string& applicationFolder) { return applicationFolder + "/noimage.jpg"; }

std::string damagedPhotoPath(const std::string& applicationFolder) {
    return applicationFolder + "/damaged.jpg";
}

std::string resolveIgnoringCase(const std::string& path) {
    if (path.empty() || fileExists(path)) return path;
    // Component by component, so that a folder written in other letters is found as well.
    std::string resolved = path.front() == '/' ? "/" : "";
    size_t start = 0;
    // Using <= lets the last component, which has no slash after it, be handled; a trailing slash
    // gives an empty part that is skipped.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        std::string next = resolved + part;
        // ".." is kept as written; any other component is looked up by case only when it does not
        // exist as given.
        if (part != ".." && !entryExists(next)) {
            // A relative path is searched from the working folder.
            const auto match = entryIgnoringCase(resolved.empty() ? "." : resolved, part);
            // If any component has no match, the path is returned exactly as it came.
            if (!match) return path;
            next = resolved + *match;
        }
        resolved = slash < path.size() ? next + "/" : next;
    }
    // The rebuilt path must end at a regular file; if it names a folder, the original path is
    // returned.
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

void removeAbandonedFiles(const AlbumLayout& layout) {
    core::removeAbandonedTemporaryFiles(layout.imageFolder);
    core::removeAbandonedTemporaryFiles(layout.thumbnailFolder);
    core::removeAbandonedTemporaryFiles(layout.webFolder);
    core::removeAbandonedTemporaryFiles(layout.sharpFolder);
    // The album and img folders are cleaned only when the layout has a collection.
    if (layout.collection) {
        core::removeAbandonedTemporaryFiles(layout.collection->albumFolder);
        core::removeAbandonedTemporaryFiles(layout.collection->imgFolder);
    }
}

core::Status ensureFolder(const std::string& path) {
    if (folderExists(path)) return {};
    // EEXIST with a folder present covers another process creating it at the same moment; mkdir
    // makes only the last level, so the parent must already exist.
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && folderExists(path))) return {};
    return core::Failure{core::systemError("Cannot create the folder", path, errno)};
}

}  // namespace quillaby::album
