#pragma once
// The places of the folder browser's drive choice: the home folder, the pictures folder, the
// root and the removable media mounted now, each shown by its label. The root is always there,
// so there is always a place to fall back to.

#include <QList>
#include <QString>
#include <QStringList>
#include <string>

namespace quillaby::shell {

struct Place {
    QString label;
    QString path;
    bool operator==(const Place&) const = default;
};

class DriveList {
public:
    // Reads the system's places now.
    static DriveList mounted();
    // Home, then Pictures when it is a folder of its own, the root, then the media in label
    // order. An empty home or pictures path is left out.
    static DriveList fromPlaces(const QString& home, const QString& pictures, QList<Place> media);
    // Fixed roots shown by their paths (tests); the root is added first when missing.
    explicit DriveList(QStringList roots);

    const QList<Place>& places() const { return m_places; }
    QStringList roots() const;
    QStringList labels() const;
    // Index of the root, the place to fall back to.
    int rootIndex() const { return m_rootIndex; }
    // Index of the place that holds path (the file system's bytes): the longest place path
    // that is path or one of its ancestors, else the root.
    int driveOf(const std::string& path) const;

private:
    DriveList(QList<Place> places, int rootIndex);

    QList<Place> m_places;
    int m_rootIndex = 0;
};

}  // namespace quillaby::shell
