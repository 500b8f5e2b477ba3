#pragma once
// The main window's toolbar: five 25-pixel picture buttons cut from the skin's sheet, with a
// hint per button, the pressed image while a mouse button is held and the "on" images of the
// Thumbnails and Index buttons while their automatic settings are on. Commands are run by
// whoever listens to commandReleased.

#include "album/settings.h"
#include "skin/skin_control.h"

namespace quillaby::shell {

class Toolbar : public skin::SkinControl {
    Q_OBJECT
public:
    Toolbar(const album::Settings& settings, QWidget* parent = nullptr);

    // Paints the whole normal row, then the on images of the buttons whose setting is on.
    void applySkin(const QImage& sheet);

    // The cell under x (toolbar pixels): 0..4 the buttons, 5 the strip after them. Halves go to
    // the even cell, so x = 25 still belongs to the first button and x = 75 to the third.
    static int cellAt(double x);
    static QString hintFor(int cell);

Q_SIGNALS:
    void hint(const QString& text);
    // A release over the button that was pressed. The button is restored after the listeners
    // return, so a setting switched by a listener shows at once.
    void commandReleased(int button, Qt::MouseButton mouseButton, bool shift);

protected:
    void pressed(QMouseEvent* event) override;
    void released(QMouseEvent* event) override;
    void moved(QMouseEvent* event) override;

private:
    // The cell's image at rest: the on row for a switched-on Thumbnails or Index button.
    void restoreCell(int cell);

    const album::Settings& m_settings;
    QImage m_sheet;
    int m_pressedButton = -1;
};

}  // namespace quillaby::shell
