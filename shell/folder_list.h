#pragma once
// The folder list: the current folder's ancestors from the root down, the current folder, then
// its subfolders, each indented one step deeper than the folder above. Selecting an entry only
// marks it; a double click or Enter asks to open it.

#include <QListWidget>

namespace quillaby::shell {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Shows `path` (absolute, no trailing "/" except for the root) with its ancestors and
    // subfolders; hidden folders are left out.
    void showFolder(const QString& path);
    QString path() const { return m_path; }

    // The folder an entry stands for.
    static QString entryPath(const QListWidgetItem* item);

Q_SIGNALS:
    void openRequested(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addEntry(const QString& text, const QString& path, int level, bool open);

    QString m_path;
};

}  // namespace quillaby::shell
