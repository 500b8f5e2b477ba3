#pragma once
// Text in a label of fixed size that the skin leaves no more room for: cut with "…" where it
// would run past the label's edge, and shown whole in the label's tooltip.

#include <QString>

class QLabel;
class QWidget;

namespace quillaby::skin {

// Shows text in label, elided to its width; the tooltip holds the whole text when it was cut.
void setElidedText(QLabel* label, const QString& text);
// The text last given to setElidedText, or the label's own text when it was set otherwise since.
QString wholeText(const QLabel* label);
// text cut with "…" to width pixels in the font of widget.
QString elidedFor(const QWidget* widget, const QString& text, int width);

}  // namespace quillaby::skin
