#include "shell/path_entry.h"

#include <QApplication>
#include <QKeyEvent>

namespace quillaby::shell {

PathEntry::PathEntry(QWidget* parent) : QLineEdit(parent) {
    setObjectName("PathEntry");
    setPlaceholderText(QStringLiteral("Folder path"));
    hide();
}

void PathEntry::open(const QString& path) {
    // Opened again while open, it keeps the control from before its first opening.
    if (QWidget* focused = QApplication::focusWidget(); focused != this) m_focusBefore = focused;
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
            closeField();
            if (!path.isEmpty()) Q_EMIT pathEntered(path);
            return;
        }
        case Qt::Key_Escape:
            closeField();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

void PathEntry::closeField() {
    // Hiding the focused field would hand the keyboard on to the next control in the Tab order
    // (the toolbar, whose hint would then replace the status line).
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled() &&
        m_focusBefore->window() == window())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    hide();
}

void PathEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu of the field takes the focus for a moment; the field stays for it.
    if (event->reason() != Qt::PopupFocusReason) hide();
}

}  // namespace quillaby::shell
