/*
 * An event filter on the application object sees each key press before its target widget does; an
 * unmodified F1 with no modal window open is taken and opens the guide.
 */
#include "shell/guide_key.h"

#include <QApplication>
#include <QKeyEvent>

namespace quillaby::shell {

GuideKey::GuideKey(std::function<void()> openGuide, QObject* parent)
    : QObject(parent), m_openGuide(std::move(openGuide)) {
    // The application object must exist before this constructor runs.
    QCoreApplication::instance()->installEventFilter(this);
}

bool GuideKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || QApplication::activeModalWidget())
        return QObject::eventFilter(watched, event);
    // A held key repeats; the guide is opened once.
    if (!key->isAutoRepeat()) m_openGuide();
    // Repeats are swallowed too, so the focused widget never also receives F1.
    return true;
}

}  // namespace quillaby::shell
