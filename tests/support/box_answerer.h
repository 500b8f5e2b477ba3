#pragma once
// Answers the standard message boxes that open while it lives, as a user would with Enter, and
// remembers what each one said. It looks every few milliseconds from the event loop that the box
// itself runs, so no test waits for a box by the clock.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace quillaby::test {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Object names of the other top-level windows on screen while the box was.
    QStringList visibleWindows;
};

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    BoxAnswerer();

    const QList<ShownBox>& shown() const { return m_shown; }

private:
    void answer();

    QTimer m_look;
    QList<ShownBox> m_shown;
};

}  // namespace quillaby::test
