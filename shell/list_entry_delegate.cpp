#include "shell/list_entry_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace quillaby::shell {

QStyleOptionViewItem ListEntryDelegate::indented(const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    QStyleOptionViewItem moved(option);
    moved.rect.adjust(index.data(kLevelRole).toInt() * kIndent, 0, 0, 0);
    // An entry is as wide as its text and the lists do not scroll sideways: kept to the visible
    // width, a long name is cut in the middle where the style would just clip its end.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        moved.rect.setRight(std::min(moved.rect.right(), view->viewport()->width() - 1));
    moved.textElideMode = Qt::ElideMiddle;
    return moved;
}

void ListEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, indented(option, index), index);
}

QSize ListEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    hint.rwidth() += index.data(kLevelRole).toInt() * kIndent;
    return hint;
}

bool ListEntryDelegate::isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = indented(option, index);
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The style draws the text inside these margins of its text rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    return item.fontMetrics.horizontalAdvance(item.text) > text.width() - 2 * margin;
}

bool ListEntryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) return false;
    if (!isCut(option, index)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                       view->visualRect(index));
    return true;
}

}  // namespace quillaby::shell
