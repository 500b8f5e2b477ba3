/*
 * Polls every 5 ms from whatever event loop runs, including a modal box's own loop. For each
 * visible modal QMessageBox it records the title, text, icon and other visible windows, then
 * clicks the default button, else the first button, else rejects.
 */
#include "tests/support/box_answerer.h"

#include <QApplication>
#include <QPushButton>

namespace quillaby::test {

BoxAnswerer::BoxAnswerer() {
    m_look.setInterval(5);
    connect(&m_look, &QTimer::timeout, this, &BoxAnswerer::answer);
    m_look.start();
}

void BoxAnswerer::answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    ShownBox shown{box->windowTitle(), box->text(), box->icon(), {}};
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != box && window->isVisible()) shown.visibleWindows << window->objectName();
    m_shown << shown;
    // A box with no buttons at all is rejected, so it still closes.
    if (QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
        button->click();
    else
        box->reject();
}

}  // namespace quillaby::test
