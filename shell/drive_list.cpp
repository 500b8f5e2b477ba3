/*
 * Builds the places the drive choice offers and finds the place that holds a path. mounted() reads
 * the removable volumes, the home folder and the pictures folder and hands them to fromPlaces(),
 * which orders them and records where the root lies; the string-list constructor makes a fixed
 * list with the root first. roots() and labels() read the two columns in list order, so a row of
 * either matches the same index. driveOf() matches a byte path against the places by longest
 * prefix and falls back to the root index.
 */
#include "shell/drive_list.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>

#include "album/album_layout.h"
#include "shell/file_name_text.h"

namespace quillaby::shell {

namespace {

const QString kRoot = QStringLiteral("/");

bool fileNameOrder(const QString& a, const QString& b) {
    return core::fileNameLess(a.toStdString(), b.toStdString());
}

// Where desktops mount disks plugged in by the user.
bool isRemovableMount(const QString& root) {
    // The trailing slash means a disk mounted at "/media" itself does not count; only mounts below
    // these folders do.
    return root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")) ||
           root.startsWith(QStringLiteral("/mnt/"));
}

}  // namespace

DriveList::DriveList(QList<Place> places, int rootIndex)
    : m_places(std::move(places)), m_rootIndex(rootIndex) {}

DriveList::DriveList(QStringList roots) {
    // The root is removed before it is put first, so it appears once and at index 0, which is
    // where the default m_rootIndex points.
    roots.removeAll(kRoot);
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end(), fileNameOrder);
    m_places.append({kRoot, kRoot});
    for (const QString& root : roots) m_places.append({root, root});
}

DriveList DriveList::fromPlaces(const QString& home, const QString& pictures, QList<Place> media) {
    QList<Place> places;
    // A home equal to the root is left out so the root is not listed twice.
    if (!home.isEmpty() && home != kRoot) places.append({QStringLiteral("Home"), home});
    if (!pictures.isEmpty() && pictures != home && pictures != kRoot)
        places.append({QStringLiteral("Pictures"), pictures});
    // The root's index is the count of places before it: 2 with both home and pictures, 1 with
    // only home, 0 with neither.
    const int rootIndex = int(places.size());
    places.append({kRoot, kRoot});
    std::sort(media.begin(), media.end(),
              [](const Place& a, const Place& b) { return fileNameOrder(a.label, b.label); });
    for (const Place& place : media) {
        // Each medium is checked against the places added so far, its earlier siblings included,
        // so a second medium with the same path is dropped.
        const bool known =
            std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.path == place.path; });
        if (!known && !place.path.isEmpty()) places.append(place);
    }
    return DriveList(std::move(places), rootIndex);
}

DriveList DriveList::mounted() {
    QList<Place> media;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Devices the user plugged in only: no proc, sysfs, tmpfs or system partitions.
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/") &&
            isRemovableMount(root)) {
            const QString label = volume.displayName();
            // An empty label, or one that only repeats the path, falls back to the last path part:
            // "/media/u/USB" is shown as "USB".
            media.append({label.isEmpty() || label == root ? QFileInfo(root).fileName() : label, root});
        }
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A pictures path that is not a folder is passed as empty, which fromPlaces() leaves out.
    return fromPlaces(QDir::homePath(), QFileInfo(pictures).isDir() ? pictures : QString(), std::move(media));
}

QStringList DriveList::roots() const {
    QStringList roots;
    for (const Place& place : m_places) roots << place.path;
    return roots;
}

QStringList DriveList::labels() const {
    QStringList labels;
    for (const Place& place : m_places) labels << place.label;
    return labels;
}

int DriveList::driveOf(const std::string& path) const {
    int best = m_rootIndex;
    // Starting at length 1 means a place must be longer than "/" to win; the strict comparison
    // below keeps the earlier place on a tie.
    size_t bestLength = 1;
    for (int i = 0; i < m_places.size(); ++i) {
        std::string root = pathBytes(m_places[i].path);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        // Adding '/' keeps "/data" from holding "/database" while "/data/x" and "/data" itself
        // still match.
        const bool holds = path == root || path.starts_with(root + '/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

}  // namespace quillaby::shell
