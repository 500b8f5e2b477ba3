#include "shell/drive_list.h"

#include <QStorageInfo>
#include <algorithm>

#include "album/workspace.h"
#include "shell/file_name_text.h"

namespace quillaby::shell {

DriveList::DriveList(QStringList roots) : m_roots(std::move(roots)) {
    m_roots.removeAll(QStringLiteral("/"));
    m_roots.removeDuplicates();
    std::sort(m_roots.begin(), m_roots.end(), [](const QString& a, const QString& b) {
        return core::fileNameLess(a.toStdString(), b.toStdString());
    });
    m_roots.prepend(QStringLiteral("/"));
}

DriveList DriveList::mounted() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Real devices only: no proc, sysfs, tmpfs, cgroup and the like.
        if (volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/"))
            roots << volume.rootPath();
    }
    return DriveList(roots);
}

int DriveList::driveOf(const std::string& path) const {
    int best = 0;
    size_t bestLength = 1;
    for (int i = 1; i < m_roots.size(); ++i) {
        const std::string root = pathBytes(m_roots[i]);
        const bool holds = path == root || path.starts_with(root + '/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

}  // namespace quillaby::shell
