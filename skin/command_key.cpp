/*
 * Creates a 40 by 20 push button that takes no focus and is not auto-default, placed one pixel
 * past the window's current right edge.
 */
#include "skin/command_key.h"

#include <QPushButton>

namespace quillaby::skin {

QPushButton* makeCommandKey(const QString& caption, const QString& name, QWidget* window) {
    auto* key = new QPushButton(caption, window);
    key->setObjectName(name);
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setGeometry(window->width() + 1, 0, 40, 20);
    return key;
}

}  // namespace quillaby::skin
