#include "shell/path_entry.h"

#include <QKeyEvent>

namespace quillaby::shell {

PathEntry::PathEntry(QWidget* parent) : QLineEdit(parent) {
    setObjectName("PathEntry");
    setPlaceholderText(QStringLiteral("Folder path"));
    hide();
}

void PathEntry::open(const QString& path) {
    setText(path);
    show();
    raise();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void PathEntry::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const QString path = text().trimmed();
            hide();
            if (!path.isEmpty()) Q_EMIT pathEntered(path);
            return;
        }
        case Qt::Key_Escape:
            hide();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

void PathEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu of the field takes the focus for a moment; the field stays for it.
    if (event->reason() != Qt::PopupFocusReason) hide();
}

}  // namespace quillaby::shell
