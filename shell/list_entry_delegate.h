#pragma once
// Draws the entries of the folder and photo lists: each moved right by its depth (the folder
// list's tree), and a name too long for the list cut in the middle, so names that differ only at
// their end still look different. A cut entry shows its whole name as a tooltip.

#include <QStyledItemDelegate>

namespace quillaby::shell {

class ListEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The item data role that holds an entry's depth (0 when absent).
    static constexpr int kLevelRole = Qt::UserRole + 1;
    static constexpr int kIndent = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // True when the entry's text does not fit its place and is drawn cut.
    bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QStyleOptionViewItem indented(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace quillaby::shell
