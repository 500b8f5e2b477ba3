#include "shell/description_box.h"

#include <QApplication>
#include <QFocusEvent>

#include "album/photo_info.h"

namespace quillaby::shell {

DescriptionBox::DescriptionBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("Text2");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
}

std::string DescriptionBox::htmlText() const {
    // Qt keeps a line break as a lone LF; the file's rule reads CR LF pairs.
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return album::descriptionToHtml(text.toStdString());
}

void DescriptionBox::convertToHtml() {
    const QString html = QString::fromStdString(htmlText());
    if (html != toPlainText()) setPlainText(html);
}

bool DescriptionBox::leavesForAnotherControl(const QFocusEvent& event) const {
    switch (event.reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::OtherFocusReason: {
            // Set by the program: a rule only when the focus went to another control of this
            // window, not when it was cleared or given to another window.
            const QWidget* now = QApplication::focusWidget();
            return now && now != this && now->window() == window();
        }
        default:
            // The window losing activation (another program), a popup such as the box's own
            // menu: the user has not left the box, so the text and the caret stay as they are.
            return false;
    }
}

void DescriptionBox::focusOutEvent(QFocusEvent* event) {
    if (leavesForAnotherControl(*event)) convertToHtml();
    QPlainTextEdit::focusOutEvent(event);
}

}  // namespace quillaby::shell
