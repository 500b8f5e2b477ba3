#pragma once
// The places of the folder browser's drive choice: the home folder, the pictures folder, the
// root and the removable media mounted now, each shown by its label, then the shortcuts: the
// file manager's bookmarks and the folders worked on last. The root is always there, so there is
// always a place to fall back to. A shortcut is a place to go to, never a drive a folder is on.

#include <QList>
#include <QString>
#include <QStringList>
#include <string>

namespace quillaby::shell {

struct Place {
    QString label;
    QString path;
    bool shortcut = false;  // a bookmark or a recent folder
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

    // These places with the shortcuts after them, in their order; a shortcut to a path listed
    // already is left out.
    DriveList withShortcuts(const QList<Place>& shortcuts) const;
    // The folders of a GTK bookmarks file ($XDG_CONFIG_HOME/gtk-3.0/bookmarks): one "file://"
    // URL a line, percent-encoded, then optionally a space and the name it is shown by (else the
    // folder's own name). Other URLs and folders that are not there now are left out.
    static QList<Place> readBookmarks(const QString& file);
    // The user's bookmarks file.
    static QString bookmarksFile();
    // Folders shown by their own names.
    static QList<Place> folderPlaces(const QStringList& folders);

    const QList<Place>& places() const { return m_places; }
    QStringList roots() const;
    QStringList labels() const;
    // Index of the root, the place to fall back to.
    int rootIndex() const { return m_rootIndex; }
    // Index of the place that holds path (the file system's bytes): the longest place path
    // that is path or one of its ancestors, else the root. Shortcuts are not counted.
    int driveOf(const std::string& path) const;

private:
    DriveList(QList<Place> places, int rootIndex);

    QList<Place> m_places;
    int m_rootIndex = 0;
};

}  // namespace quillaby::shell
