#include "skin/choice_box.h"

#include <QPainter>

namespace quillaby::skin {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void ChoiceBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));

    const int textLeft = m_margin + 2;
    const QRect visible(textLeft, m_margin, width() - textLeft, height() - 2 * m_margin);
    const QString text = fontMetrics().elidedText(currentText(), Qt::ElideRight, visible.width());
    if (hasFocus() && !text.isEmpty()) {
        // Keyboard focus shows as a highlighted text, as a focused drop-down list does.
        QRect marked = fontMetrics().boundingRect(visible, Qt::AlignLeft | Qt::AlignVCenter, text);
        marked.adjust(-1, 0, 1, 0);
        painter.fillRect(marked, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.setPen(palette().color(QPalette::Text));
    }
    painter.drawText(visible, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (hasFocus() && text.isEmpty()) {
        // Nothing chosen, so no text to highlight: a dotted frame around the part of the box that
        // its clipping frame shows says where the keys go.
        QRect shown = rect();
        if (parentWidget()) shown &= QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(shown.adjusted(1, 1, -2, -2));
    }
}

}  // namespace quillaby::skin
