#pragma once
// The drives of the folder browser: the mounted file systems that live on a device, the root
// first. The root is always there, so there is always a drive to fall back to.

#include <QString>
#include <QStringList>
#include <string>

namespace quillaby::shell {

class DriveList {
public:
    // Reads the mounted file systems now.
    static DriveList mounted();
    // A fixed list (tests); the root is added first when missing.
    explicit DriveList(QStringList roots);

    const QStringList& roots() const { return m_roots; }
    // Index of the drive that holds path (the file system's bytes): the longest root that is
    // path or one of its ancestors.
    int driveOf(const std::string& path) const;

private:
    QStringList m_roots;
};

}  // namespace quillaby::shell
