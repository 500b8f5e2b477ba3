#pragma once
// The folder list: the current folder's ancestors from the root down, the current folder, then
// its subfolders, each indented one step deeper than the folder above. Selecting an entry only
// marks it; a double click or Enter asks to open it.
//
// Paths are the file system's bytes: an entry shows a readable text and keeps its path's bytes,
// so a folder whose name is not UTF-8 can be listed and opened. The list follows the shown
// folder on disk: a subfolder made or removed there appears or goes (a watcher, and a fresh
// look whenever the window becomes active or an entry is opened).

#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;

namespace quillaby::shell {

class FocusFrame;

class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Shows `path` (absolute, no trailing "/" except for the root) with its ancestors and
    // subfolders; hidden folders are left out.
    void showFolder(const std::string& path);
    const std::string& path() const { return m_path; }

    // Lists the shown folder again, keeping the entry marked and the scroll position. Tells
    // (folderGone) when a folder listed before has gone, the shown one included.
    void refresh();
    // The folders the list follows on disk (for tests): the shown one when it can be watched.
    QStringList watchedFolders() const;

    // The folder an entry stands for.
    static std::string entryPath(const QListWidgetItem* item);

    FocusFrame* focusFrame() const { return m_focusFrame; }

Q_SIGNALS:
    // An entry asks to be opened; its folder exists.
    void openRequested(const std::string& path);
    // A listed folder is no longer there.
    void folderGone(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Entry {
        std::string name;
        std::string path;
        int level;
        bool open;  // the shown folder and its ancestors
    };
    std::vector<Entry> entries() const;
    void fill(const std::vector<Entry>& list, const std::string& keepMarked);
    // Lists the shown folder again when what is on disk differs from the entries; returns the
    // first folder listed before that has gone.
    std::optional<std::string> relist();
    void open(const QListWidgetItem* item);
    void watch();

    std::string m_path;
    QFileSystemWatcher* m_watcher;
    FocusFrame* m_focusFrame;
};

}  // namespace quillaby::shell
