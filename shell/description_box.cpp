#include "shell/description_box.h"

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

void DescriptionBox::focusOutEvent(QFocusEvent* event) {
    convertToHtml();
    QPlainTextEdit::focusOutEvent(event);
}

}  // namespace quillaby::shell
