#include "shell/drive_list.h"

#include <QDir>
#include <QFile>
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
    return root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")) ||
           root.startsWith(QStringLiteral("/mnt/"));
}

}  // namespace

DriveList::DriveList(QList<Place> places, int rootIndex)
    : m_places(std::move(places)), m_rootIndex(rootIndex) {}

DriveList::DriveList(QStringList roots) {
    roots.removeAll(kRoot);
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end(), fileNameOrder);
    m_places.append({kRoot, kRoot});
    for (const QString& root : roots) m_places.append({root, root});
}

DriveList DriveList::fromPlaces(const QString& home, const QString& pictures, QList<Place> media) {
    QList<Place> places;
    if (!home.isEmpty() && home != kRoot) places.append({QStringLiteral("Home"), home});
    if (!pictures.isEmpty() && pictures != home && pictures != kRoot)
        places.append({QStringLiteral("Pictures"), pictures});
    const int rootIndex = int(places.size());
    places.append({kRoot, kRoot});
    std::sort(media.begin(), media.end(),
              [](const Place& a, const Place& b) { return fileNameOrder(a.label, b.label); });
    for (const Place& place : media) {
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
            media.append({label.isEmpty() || label == root ? QFileInfo(root).fileName() : label, root});
        }
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return fromPlaces(QDir::homePath(), QFileInfo(pictures).isDir() ? pictures : QString(), std::move(media));
}

DriveList DriveList::withShortcuts(const QList<Place>& shortcuts) const {
    DriveList list = *this;
    for (Place place : shortcuts) {
        const bool known = std::any_of(list.m_places.begin(), list.m_places.end(),
                                       [&](const Place& p) { return p.path == place.path; });
        if (known || place.path.isEmpty()) continue;
        place.shortcut = true;
        list.m_places.append(place);
    }
    return list;
}

QString DriveList::bookmarksFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/gtk-3.0/bookmarks");
}

QList<Place> DriveList::readBookmarks(const QString& file) {
    // A few dozen lines at most; the file is the user's, so its size is not trusted.
    constexpr qint64 kMaxBytes = 256 * 1024;
    constexpr int kMaxPlaces = 100;
    QFile bookmarks(file);
    QList<Place> places;
    if (!bookmarks.open(QIODevice::ReadOnly)) return places;
    const QByteArray text = bookmarks.read(kMaxBytes);
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int space = line.indexOf(' ');
        const QByteArray url = space < 0 ? line : line.left(space);
        QByteArray encoded;
        if (url.startsWith("file:///"))
            encoded = url.mid(7);
        else if (url.startsWith("file://localhost/"))
            encoded = url.mid(16);
        else
            continue;  // sftp://, smb://, recent:/// and the like: no folder of this machine
        // The path's own bytes, so a name that is not UTF-8 still opens.
        const QString path = QDir::cleanPath(QFile::decodeName(QByteArray::fromPercentEncoding(encoded)));
        if (!QFileInfo(path).isDir()) continue;
        const QString name = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1)).trimmed();
        places.append({name.isEmpty() ? (path == kRoot ? kRoot : QFileInfo(path).fileName()) : name, path});
        if (places.size() == kMaxPlaces) break;
    }
    return places;
}

QList<Place> DriveList::folderPlaces(const QStringList& folders) {
    QList<Place> places;
    for (const QString& folder : folders) {
        const QString name = QFileInfo(folder).fileName();
        places.append({name.isEmpty() ? folder : name, folder});
    }
    return places;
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
    size_t bestLength = 1;
    for (int i = 0; i < m_places.size(); ++i) {
        if (m_places[i].shortcut) continue;
        std::string root = pathBytes(m_places[i].path);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        const bool holds = path == root || path.starts_with(root + '/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

}  // namespace quillaby::shell
