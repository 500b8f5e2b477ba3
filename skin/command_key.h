#pragma once
// A command key of a skinned window: a plain button out of sight just beyond the window's right
// edge, yet shown, so that its mnemonic (the letter after '&' in its caption) still fires. It
// never takes the focus and is never pressed by Return unless made the default.

#include <QString>

class QPushButton;
class QWidget;

namespace quillaby::skin {

// window: already at its final size. name: the object name the window's tests look for.
QPushButton* makeCommandKey(const QString& caption, const QString& name, QWidget* window);

}  // namespace quillaby::skin
