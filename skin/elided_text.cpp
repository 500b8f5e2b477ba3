/*
 * Cuts a label's text to its width with a trailing ellipsis and stores the whole and shown texts
 * as dynamic properties. wholeText uses them to tell whether the label still shows the text
 * setElidedText gave it.
 */
#include "skin/elided_text.h"

#include <QFontMetrics>
#include <QLabel>

namespace quillaby::skin {

namespace {
constexpr const char* kWholeText = "quillabyWholeText";
constexpr const char* kShownText = "quillabyShownText";
}  // namespace

QString elidedFor(const QWidget* widget, const QString& text, int width) {
    const QFontMetrics metrics(widget->font());
    // Text that fits is returned unchanged, without calling elidedText.
    if (metrics.horizontalAdvance(text) <= width) return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void setElidedText(QLabel* label, const QString& text) {
    const QString shown = elidedFor(label, text, label->contentsRect().width());
    label->setProperty(kWholeText, text);
    label->setProperty(kShownText, shown);
    label->setText(shown);
    // The tooltip is cleared when nothing was cut.
    label->setToolTip(shown == text ? QString() : text);
}

QString wholeText(const QLabel* label) {
    // If the label's text was set by other means since, the stored whole text is stale, so the
    // label's own text is returned.
    if (label->property(kShownText).toString() != label->text()) return label->text();
    return label->property(kWholeText).toString();
}

}  // namespace quillaby::skin
