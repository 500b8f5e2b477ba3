/*
 * Shows the chain of folders from "/" down to the current folder, then that folder's subfolders,
 * each item carrying its byte path and an indent level for the entry delegate. showFolder() sets
 * the folder, fills the list and points the watcher at it. A change the watcher reports, the
 * window becoming active, or an attempt to open an entry that has vanished leads to relist(),
 * which refills only when the paths differ, keeping the marked entry and the scroll position, and
 * returns the first listed folder that has gone. open() emits openRequested() only for a folder
 * that still exists.
 */
#include "shell/folder_list.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>

#include "album/album_layout.h"
#include "core/file_system.h"
#include "shell/file_name_text.h"
#include "shell/focus_frame.h"
#include "shell/list_entry_delegate.h"

namespace quillaby::shell {

namespace {

// Holds the path as a QByteArray: its bytes, whatever they are.
constexpr int kPathRole = Qt::UserRole;

// The subfolders of path in file-name order, hidden ones left out; none when it cannot be read.
std::vector<std::string> subfolders(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // The error-code form does not throw: a folder that cannot be read sets error and yields no
    // names.
    fs::directory_iterator it(fs::path(path), fs::directory_options::skip_permission_denied, error);
    // An error while stepping ends the loop; the names gathered so far are still sorted and
    // returned.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // A failure to read an entry's type counts as not a folder, so that entry is skipped.
        if (name.empty() || name.front() == '.' || !it->is_directory(typeError)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return core::fileNameLess(a, b); });
    return names;
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent), m_watcher(new QFileSystemWatcher(this)) {
    setObjectName("Dir1");
    setItemDelegate(new ListEntryDelegate(this));
    setIconSize(QSize(16, 16));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_focusFrame = new FocusFrame(this);
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::open);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderList::refresh);
}

std::string FolderList::entryPath(const QListWidgetItem* item) {
    return item->data(kPathRole).toByteArray().toStdString();
}

std::vector<FolderList::Entry> FolderList::entries() const {
    // The chain from the root to the current folder, then its subfolders.
    std::vector<Entry> list{{"/", "/", 0, true}};
    std::string ancestor;
    size_t start = 0;
    // For "/a/b" this adds "a" as "/a" at level 1 and "b" as "/a/b" at level 2; its subfolders
    // then take level 3. Empty parts from doubled slashes are skipped.
    while (start < m_path.size()) {
        size_t end = m_path.find('/', start);
        if (end == std::string::npos) end = m_path.size();
        if (end > start) {
            const std::string name = m_path.substr(start, end - start);
            ancestor += '/' + name;
            list.push_back({name, ancestor, list.back().level + 1, true});
        }
        start = end + 1;
    }
    const int level = list.back().level + 1;
    const std::string prefix = album::folderWithSlash(m_path);
    for (const std::string& name : subfolders(m_path)) list.push_back({name, prefix + name, level, false});
    return list;
}

void FolderList::fill(const std::vector<Entry>& list, const std::string& keepMarked) {
    clear();
    QListWidgetItem* marked = nullptr;
    for (const Entry& entry : list) {
        auto* item = new QListWidgetItem(
            style()->standardIcon(entry.open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon),
            readableText(entry.name), this);
        item->setData(kPathRole, QByteArray::fromStdString(entry.path));
        item->setData(ListEntryDelegate::kLevelRole, entry.level);
        // A keepMarked entry that is present wins even when it comes later; otherwise the first
        // entry for the current folder is marked, and with neither the list has no current item.
        if (entry.path == keepMarked || (entry.path == m_path && !marked)) marked = item;
    }
    setCurrentItem(marked);
}

void FolderList::showFolder(const std::string& path) {
    m_path = path;
    fill(entries(), path);
    // Scrolling to the top first makes scrollToItem() bring the marked entry in from the top.
    scrollToTop();
    scrollToItem(currentItem());
    watch();
}

std::optional<std::string> FolderList::relist() {
    // No folder shown yet: nothing to compare and nothing to report.
    if (m_path.empty()) return std::nullopt;
    std::vector<std::string> listed;
    for (int row = 0; row < count(); ++row) listed.push_back(entryPath(item(row)));
    const std::vector<Entry> now = entries();
    const bool here = core::folderExists(m_path);
    const bool same =
        std::equal(listed.begin(), listed.end(), now.begin(), now.end(),
                   [](const std::string& path, const Entry& entry) { return path == entry.path; });
    // Refilling only on a change leaves the selection and the scroll position untouched otherwise.
    if (!same) {
        const std::string marked = currentItem() ? entryPath(currentItem()) : m_path;
        const int scrolled = verticalScrollBar()->value();
        fill(now, marked);
        verticalScrollBar()->setValue(scrolled);
    }
    // The watcher may have dropped a folder that went; watch() adds the folder back only if it
    // exists now.
    if (m_watcher->directories().isEmpty()) watch();

    // The shown folder first: when it has gone, its subfolders went with it.
    if (!here) return m_path;
    // The first entry listed before but absent now is reported, such as a removed subfolder.
    for (const std::string& path : listed) {
        const auto found =
            std::find_if(now.begin(), now.end(), [&](const Entry& e) { return e.path == path; });
        if (found == now.end()) return path;
    }
    return std::nullopt;
}

void FolderList::refresh() {
    if (const auto gone = relist()) Q_EMIT folderGone(readableText(album::lastName(*gone)));
}

QStringList FolderList::watchedFolders() const { return m_watcher->directories(); }

void FolderList::watch() {
    // Only the current folder is ever watched, so the old path is removed first.
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    // A path that is not UTF-8 cannot be handed to the watcher as text; the list still looks
    // again whenever the window becomes active.
    const QString text = QFile::decodeName(QByteArray::fromStdString(m_path));
    // The decode and encode must give back the same bytes; otherwise the folder is not watched.
    if (QFile::encodeName(text).toStdString() == m_path && core::folderExists(m_path))
        m_watcher->addPath(text);
}

void FolderList::open(const QListWidgetItem* item) {
    if (!item) return;
    const std::string path = entryPath(item);
    if (!core::folderExists(path)) {
        // Told about the entry asked for, whatever else went with it.
        relist();
        Q_EMIT folderGone(readableText(album::lastName(path)));
        return;
    }
    Q_EMIT openRequested(path);
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    // Return and Enter open the marked entry; other keys keep the list's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool FolderList::event(QEvent* event) {
    // Back from another program: what was made or removed meanwhile shows.
    if (event->type() == QEvent::WindowActivate) refresh();
    return QListWidget::event(event);
}

}  // namespace quillaby::shell
