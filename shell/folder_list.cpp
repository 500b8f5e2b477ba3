#include "shell/folder_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "album/workspace.h"

namespace quillaby::shell {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndent = 8;

// Draws each entry moved right by its depth, the way a folder list shows the tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem moved(option);
        moved.rect.adjust(index.data(kLevelRole).toInt() * kIndent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, moved, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        hint.rwidth() += index.data(kLevelRole).toInt() * kIndent;
        return hint;
    }
};

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setObjectName("Dir1");
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT openRequested(entryPath(item)); });
}

QString FolderList::entryPath(const QListWidgetItem* item) { return item->data(kPathRole).toString(); }

void FolderList::addEntry(const QString& text, const QString& path, int level, bool open) {
    auto* item = new QListWidgetItem(
        style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon), text, this);
    item->setData(kPathRole, path);
    item->setData(kLevelRole, level);
}

void FolderList::showFolder(const QString& path) {
    m_path = path;
    clear();

    // The chain from the root to the current folder.
    QStringList names = path.split('/', Qt::SkipEmptyParts);
    addEntry(QStringLiteral("/"), QStringLiteral("/"), 0, true);
    QString ancestor;
    for (int i = 0; i < names.size(); ++i) {
        ancestor += '/' + names[i];
        addEntry(names[i], ancestor, i + 1, true);
    }
    QListWidgetItem* current = item(count() - 1);

    const QDir dir(path);
    QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(subfolders.begin(), subfolders.end(), [](const QString& a, const QString& b) {
        return core::fileNameLess(a.toStdString(), b.toStdString());
    });
    const QString prefix = path.endsWith('/') ? path : path + '/';
    for (const QString& name : subfolders)
        addEntry(name, prefix + name, static_cast<int>(names.size()) + 1, false);

    setCurrentItem(current);
    scrollToTop();
    scrollToItem(current);
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Q_EMIT openRequested(entryPath(currentItem()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace quillaby::shell
