#pragma once
// The main window's toolbar: five 25-pixel picture buttons cut from the skin's sheet, with a
// hint per button, the pressed image while a mouse button is held and the "on" images of the
// Thumbnails and Index buttons while their automatic settings are on. A right-button release on
// those two switches their setting here; every other command leaves as commandRequested, run by
// whoever listens.

#include <QKeySequence>

#include "album/settings.h"
#include "skin/skin_control.h"

namespace quillaby::shell {

class Toolbar : public skin::SkinControl {
    Q_OBJECT
public:
    enum class Command {
        CompileAlbum,       // Album button, left mouse button
        CreateThumbnails,   // Thumbnails button, any but the right mouse button
        CompileAlbumIndex,  // Index button without Shift, any but the right mouse button
        SetIndexImage,      // Index button with Shift, any mouse button
        Options,            // Options button, any mouse button
        Skins,              // Skins button, any mouse button
    };
    Q_ENUM(Command)

    // settings: AutoThumbnails and AutoIndex, shown by the buttons and switched by right clicks.
    Toolbar(album::Settings& settings, QWidget* parent = nullptr);

    // Paints the whole normal row, then the on images of the buttons whose setting is on.
    void applySkin(const QImage& sheet);
    // Repaints the Index, then the Thumbnails button from their settings (after the options
    // dialog, which may have changed both).
    void showSwitches();

    // The cell under x (toolbar pixels): 0..4 the buttons, 5 the strip after them. Halves go to
    // the even cell, so x = 25 still belongs to the first button and x = 75 to the third.
    static int cellAt(double x);
    // The status line's hint: the command's name ("Ready" past the last button).
    static QString hintFor(int cell);
    // The button's tooltip: its hint with its shortcut key, so the keyboard way shows where the
    // mouse points; empty past the last button.
    static QString toolTipFor(int cell);
    // True when text is the hint of one of the five buttons.
    static bool isButtonHint(const QString& text);
    // The shortcut key of button `cell` (0..4).
    static QKeySequence shortcutFor(int cell);

    // Runs button `cell` as a left click without Shift does, pressed image included: for its
    // shortcut key and for Space or Enter on the focused button. modifiers: as held with the click
    // (Ctrl remakes every picture).
    void runFromKeyboard(int cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The button the focus frame shows while the toolbar has the keyboard focus.
    int focusedButton() const { return m_focusedButton; }

Q_SIGNALS:
    // The pointer moved over the toolbar, or the keyboard's focus came to a button; the listener
    // writes the hint only when it changes.
    void hint(const QString& text);
    // The keyboard's focus went from the toolbar to another control of the window (not with the
    // window to another window): a hint the focus wrote has nothing left to say.
    void keyboardFocusLeft();
    // A release over the pressed button asks for a command. showProgressFirst: the left mouse
    // button without Shift on Album, Thumbnails or Index, whose job shows the progress window
    // before it starts. The listener runs the command before this returns; the button is
    // restored afterwards, so a setting changed meanwhile shows at once.
    void commandRequested(quillaby::shell::Toolbar::Command command, Qt::KeyboardModifiers modifiers,
                          bool showProgressFirst);
    // A right click switched AutoThumbnails or AutoIndex over; the button shows it already.
    void switchToggled();

protected:
    bool event(QEvent* event) override;
    void pressed(QMouseEvent* event) override;
    void released(QMouseEvent* event) override;
    void moved(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab walks through the five buttons before it leaves the toolbar.
    bool focusNextPrevChild(bool next) override;

private:
    // Runs the release over button `cell`: a switch or a request.
    void releasedOver(int cell, Qt::MouseButton mouseButton, Qt::KeyboardModifiers modifiers);
    // The cell's image at rest: the on row for a switched-on Thumbnails or Index button.
    void restoreCell(int cell);

    album::Settings& m_settings;
    QImage m_sheet;
    int m_pressedButton = -1;
    int m_focusedButton = 0;
};

}  // namespace quillaby::shell
