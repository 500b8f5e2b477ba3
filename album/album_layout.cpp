/*
 * Works out where an album's files lie on disk and how its pages link to them. albumLayout derives
 * every path from the image folder: the thumbnail, web and sharp folders inside it and, when a
 * collection folder on the same file system lies above it, the collection's Album and img folders,
 * its pages, its index image and its lock file. ThumbnailNames gives a newer-kind file the
 * distinct ".jpeg" name when its usual thumbnail name would clash, ignoring case, with a classic
 * file's; the path and link helpers build on those names. removeAbandonedFiles sweeps leftover
 * temporary files from each folder the layout names.
 */
#include "album/album_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "core/atomic_file.h"
#include "core/file_kinds.h"
#include "core/file_system.h"
#include "core/system_error.h"

namespace fs = std::filesystem;

namespace quillaby::album {

namespace {

constexpr const char* kWebLink = "web/";   // the web folder inside the thumbnail folder
constexpr const char* kSharpLink = "2x/";  // the sharp thumbnails inside the thumbnail folder

}  // namespace

std::string applicationFolder() {
    std::error_code error;
    // The executable's folder comes from /proc/self/exe; when that link cannot be read, the
    // current folder "." is used.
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

std::string normalFolderPath(const std::string& path) {
    std::error_code error;
    // absolute and lexically_normal resolve "." and ".." without touching the disk; trailing
    // slashes are then cut except for a lone "/", so "/photos/trip/" becomes "/photos/trip".
    std::string text = fs::absolute(fs::path(path), error).lexically_normal().string();
    if (error || text.empty()) text = path;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string folderWithSlash(const std::string& currentPath) {
    if (!currentPath.empty() && currentPath.back() == '/') return currentPath;
    return currentPath + "/";
}

// "/photos/trip/" gives "trip", a bare "trip" gives itself, and "/" gives an empty name.
std::string lastName(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

namespace {

// The folder that holds the image folder (a trimmed path), ending in "/"; none for the root and
// for the top folder of a mounted file system (a card, a disk), which is the root of its own
// drive: the folder above it belongs to another file system and is no collection.
std::optional<std::string> collectionFolder(const std::string& trimmed) {
    // "/photos/trip" gives "/photos/", and "/photos" gives "/". The root trims to an empty path,
    // so it gets no collection, and neither does a name without any "/".
    const size_t slash = trimmed.rfind('/');
    if (trimmed.empty() || slash == std::string::npos) return std::nullopt;
    std::string parent = trimmed.substr(0, slash + 1);
    struct stat folderStat {
    }, parentStat{};
    // A differing st_dev means the folder is a mount point; when either stat fails, the parent is
    // used as the collection anyway.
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

AlbumLayout albumLayout(const std::string& imageFolder) {
    AlbumLayout layout;
    const std::string trimmed = withoutTrailingSlashes(imageFolder);
    // Trimming first leaves exactly one "/" after the folder, however many the caller gave.
    layout.imageFolder = trimmed + "/";
    layout.folderName = lastName(trimmed);
    layout.infoFile = infoFileOf(layout.imageFolder);
    layout.thumbnailLink = "index/";
    layout.thumbnailFolder = layout.imageFolder + layout.thumbnailLink;
    layout.webFolder = layout.thumbnailFolder + kWebLink;
    layout.sharpFolder = layout.thumbnailFolder + kSharpLink;

    const auto folder = collectionFolder(trimmed);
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
    return core::equalsIgnoringCase(layout.folderName + ".htm", kIndexPageName);
}

std::string infoFileOf(const std::string& folder) { return folder + "info.txt"; }

std::optional<std::string> imageFolderOfAlbumPage(const std::string& page) {
    // The page lies in COLLECTION/Album/: the collection is the folder above the page's folder.
    const size_t slash = page.rfind('/');
    // "/photos/Album/trip.htm" gives "/photos/trip/". A page right under the root, or one with a
    // single "/", has no folder above its own and gets none.
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    const size_t above = page.rfind('/', slash - 1);
    if (above == std::string::npos) return std::nullopt;
    std::string name = page.substr(slash + 1);
    // Only the last extension is cut, so "a.b.htm" names the folder "a.b".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return page.substr(0, above + 1) + name + "/";
}

std::string thumbnailName(const std::string& name) { return core::thumbnailName(name); }

namespace {

constexpr const char* kDistinctThumbnailExtension = ".jpeg";

bool isNewKind(const std::string& name) {
    const core::FileKind* kind = core::kindOfName(name);
    return kind && !kind->classic;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// Thumbnail names are compared in ASCII lower case, so two names that differ only in letter case
// count as a clash.
ThumbnailNames::ThumbnailNames(const core::FileNames& photos, const core::FileNames& movies) {
    // Only a classic name can equal a newer kind's: two whole names plus ".jpg" differ when the
    // names do.
    std::unordered_set<std::string> classic;
    for (const core::FileNames* names : {&photos, &movies})
        for (const std::string& name : *names)
            if (!isNewKind(name)) classic.insert(lowerCase(core::thumbnailName(name)));
    for (const core::FileNames* names : {&photos, &movies})
        for (const std::string& name : *names)
            if (isNewKind(name))
                (classic.count(lowerCase(core::thumbnailName(name))) ? m_distinct : m_newKinds)
                    .push_back(name);
    // Sorted so that of can binary-search it; the search is on the exact, case-sensitive name.
    std::sort(m_distinct.begin(), m_distinct.end());
}

std::string ThumbnailNames::of(const std::string& name) const {
    if (std::binary_search(m_distinct.begin(), m_distinct.end(), name))
        return name + kDistinctThumbnailExtension;
    return thumbnailName(name);
}

// Lists the newer-kind files that now clash with no classic file yet still have a distinct ".jpeg"
// thumbnail on disk.
core::FileNames ThumbnailNames::reclaimed(const AlbumLayout& layout) const {
    core::FileNames names;
    for (const std::string& name : m_newKinds)
        if (core::fileExists(distinctPath(layout, name))) names.push_back(name);
    return names;
}

std::string ThumbnailNames::distinctPath(const AlbumLayout& layout, const std::string& name) const {
    return layout.thumbnailFolder + name + kDistinctThumbnailExtension;
}

std::string thumbnailPath(const AlbumLayout& layout, const ThumbnailNames& names, const std::string& name) {
    return layout.thumbnailFolder + names.of(name);
}

std::string sharpThumbnailPath(const AlbumLayout& layout, const ThumbnailNames& names,
                               const std::string& name) {
    return layout.sharpFolder + names.of(name);
}

std::string sharpThumbnailLink(const AlbumLayout& layout, const std::string& thumbnailNameLink) {
    return layout.thumbnailLink + kSharpLink + thumbnailNameLink;
}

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
    // Only names matching "*.avi" get AVI.jpg; every other movie gets MPEG.jpg.
    return applicationFolder + (core::matchesPatterns(movieName, {"*.avi"}) ? "/AVI.jpg" : "/MPEG.jpg");
}

std::string noImagePath(const std::string& applicationFolder) { return applicationFolder + "/noimage.jpg"; }

std::string damagedPhotoPath(const std::string& applicationFolder) {
    return applicationFolder + "/damaged.jpg";
}

// The image folder and its three thumbnail folders are always swept; the Album and img folders are
// swept only when there is a collection.
void removeAbandonedFiles(const AlbumLayout& layout) {
    core::removeAbandonedTemporaryFiles(layout.imageFolder);
    core::removeAbandonedTemporaryFiles(layout.thumbnailFolder);
    core::removeAbandonedTemporaryFiles(layout.webFolder);
    core::removeAbandonedTemporaryFiles(layout.sharpFolder);
    if (layout.collection) {
        core::removeAbandonedTemporaryFiles(layout.collection->albumFolder);
        core::removeAbandonedTemporaryFiles(layout.collection->imgFolder);
    }
}

}  // namespace quillaby::album
