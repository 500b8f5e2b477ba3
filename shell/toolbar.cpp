/*
 * Shows a row of picture buttons as one widget cut from the skin sheet; cellAt turns a pointer x
 * into a cell, and that cell picks the hint, tooltip, pressed image and command. A mouse press
 * draws the pressed piece and stores the cell in m_pressedButton. The release clears it, runs
 * releasedOver only while the pointer is still over that cell, then restoreCell paints the resting
 * image. The keyboard path moves m_focusedButton and repeats the same press, run and restore steps
 * through runFromKeyboard. applySkin must run before any drawing, since every piece is cut from
 * m_sheet, and m_settings' two auto flags are read by restoreCell and flipped by right-button
 * releases.
 */
#include "shell/toolbar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "skin/skin_geometry.h"

namespace quillaby::shell {

namespace mw = skin::main_window;

// m_settings is a reference: the settings object must outlive the toolbar, and flags flipped here
// change the caller's settings directly.
Toolbar::Toolbar(album::Settings& settings, QWidget* parent) : SkinControl(parent), m_settings(settings) {
    setObjectName("picToolbar");
    // TabFocus: the toolbar takes the keyboard focus only by Tab or Backtab, so a click on a
    // button does not focus it.
    setFocusPolicy(Qt::TabFocus);
}

void Toolbar::applySkin(const QImage& sheet) {
    m_sheet = sheet;
    // The whole normal row goes down first and the on images over it; in the other order the row
    // would paint over them.
    drawPiece(m_sheet, mw::toolbarRest);
    if (m_settings.autoThumbnails) restoreCell(mw::thumbnailsButton);
    if (m_settings.autoIndex) restoreCell(mw::indexButton);
}

// Each restoreCell reads the flags again, so this shows values changed outside the toolbar, as
// releasedOver relies on after Options.
void Toolbar::showSwitches() {
    restoreCell(mw::indexButton);
    restoreCell(mw::thumbnailsButton);
}

int Toolbar::cellAt(double x) {
    // nearbyint rounds halves to even under the default rounding mode.
    const double cell = std::nearbyint(x / mw::toolbarButtonWidth - 0.5);
    if (cell < 0) return 0;
    // Anything past the last button lands on cell toolbarButtonCount, the strip, not on the last
    // button; hintFor answers "Ready" there and toolTipFor answers an empty string.
    if (cell > mw::toolbarButtonCount) return mw::toolbarButtonCount;
    return static_cast<int>(cell);
}

// Any other cell, the strip included, gets an empty sequence.
QKeySequence Toolbar::shortcutFor(int cell) {
    switch (cell) {
        case mw::albumButton:
            return QKeySequence(Qt::CTRL | Qt::Key_M);
        case mw::thumbnailsButton:
            return QKeySequence(Qt::CTRL | Qt::Key_T);
        case mw::indexButton:
            return QKeySequence(Qt::CTRL | Qt::Key_I);
        case mw::optionsButton:
            return QKeySequence(Qt::CTRL | Qt::Key_O);
        case mw::skinsButton:
            return QKeySequence(Qt::CTRL | Qt::Key_K);
        default:
            return {};
    }
}

// The other cases fall through to the end; the default returns at once. isButtonHint compares
// against these exact strings.
QString Toolbar::hintFor(int cell) {
    QString text;
    switch (cell) {
        case mw::albumButton:
            text = QStringLiteral("Create Photo Album");
            break;
        case mw::thumbnailsButton:
            text = QStringLiteral("Create Thumbnails");
            break;
        case mw::indexButton:
            text = QStringLiteral("Create Album Index");
            break;
        case mw::optionsButton:
            text = QStringLiteral("Change Settings and Options");
            break;
        case mw::skinsButton:
            text = QStringLiteral("Change Interface Skin");
            break;
        default:
            return QStringLiteral("Ready");
    }
    return text;
}

QString Toolbar::toolTipFor(int cell) {
    // The strip and negative cells get no tooltip, which makes event() hide the tip instead.
    if (cell < 0 || cell >= mw::toolbarButtonCount) return {};
    // NativeText uses the platform's spelling, so the Album cell reads "Create Photo Album
    // (Ctrl+M)" where Ctrl is written that way.
    return hintFor(cell) + QStringLiteral(" (") + shortcutFor(cell).toString(QKeySequence::NativeText) +
           QStringLiteral(")");
}

bool Toolbar::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return SkinControl::event(event);
    // One widget, five buttons: the tip follows the button under the pointer.
    const auto* help = static_cast<QHelpEvent*>(event);
    // The tooltip position is in widget pixels, the same space cellAt expects.
    const int cell = cellAt(help->pos().x());
    const QString text = toolTipFor(cell);
    // Over the strip, any tip still shown for a button is hidden, and returning true keeps the
    // base class from showing one of its own.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Qt hides a tip once the pointer leaves this rectangle, so the next ToolTip event recomputes
    // the text for the new button.
    const QRect button(cell * mw::toolbarButtonWidth, 0, mw::toolbarButtonWidth, mw::toolbarButtonWidth);
    QToolTip::showText(help->globalPos(), text, this, button);
    return true;
}

bool Toolbar::isButtonHint(const QString& text) {
    // Only cells 0 to count - 1 are checked, so "Ready" is not a button hint.
    for (int cell = 0; cell < mw::toolbarButtonCount; ++cell)
        if (text == hintFor(cell)) return true;
    return false;
}

void Toolbar::runFromKeyboard(int cell, Qt::KeyboardModifiers modifiers) {
    // Out-of-range cells, the strip included, do nothing.
    if (cell < 0 || cell >= mw::toolbarButtonCount) return;
    // This is the same pressed piece as in pressed(): the cell's x, on the sheet row given by
    // toolbarButtonPressed[0].y.
    const skin::SkinRect piece{cell * mw::toolbarButtonWidth, mw::toolbarButtonPressed[0].y,
                               mw::toolbarButtonWidth, mw::toolbarButtonWidth};
    drawPiece(m_sheet, piece, QPoint(piece.x, 0));
    // The hint is sent before the command runs, so the status line names the command while it
    // works.
    Q_EMIT hint(hintFor(cell));
    // Always a left button: Thumbnails and Index run their jobs rather than toggle, and Shift in
    // modifiers still decides the progress window.
    releasedOver(cell, Qt::LeftButton, modifiers);
    // The restore comes after the command returns, so a setting changed meanwhile shows at once.
    restoreCell(cell);
}

void Toolbar::paintEvent(QPaintEvent* event) {
    SkinControl::paintEvent(event);
    // The frame is drawn only while focused; the focus handlers call update() so it appears and
    // disappears.
    if (!hasFocus()) return;
    // Light over dark dots: seen on any skin's buttons.
    QPainter painter(this);
    const QRect cell(m_focusedButton * mw::toolbarButtonWidth, 0, mw::toolbarButtonWidth,
                     mw::toolbarButtonWidth);
    painter.setPen(QPen(Qt::white, 1));
    // The frame sits one pixel inside the cell; the dotted black pass over the white one leaves
    // white in its gaps.
    painter.drawRect(cell.adjusted(1, 1, -2, -2));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(cell.adjusted(1, 1, -2, -2));
}

void Toolbar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            // The clamp stops at both ends without wrapping; the hint is sent even when the button
            // did not change.
            m_focusedButton = std::clamp(m_focusedButton + step, 0, mw::toolbarButtonCount - 1);
            Q_EMIT hint(hintFor(m_focusedButton));
            update();
            return;
        }
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Any modifier other than the keypad flag (set for the numeric pad's Enter) leaves the
            // key to the base class.
            if (event->modifiers() & ~Qt::KeypadModifier) break;
            runFromKeyboard(m_focusedButton);
            return;
        default:
            break;
    }
    SkinControl::keyPressEvent(event);
}

void Toolbar::focusInEvent(QFocusEvent* event) {
    // Tab enters at the first button and Backtab at the last; for other reasons the last focused
    // button stays.
    if (event->reason() == Qt::TabFocusReason) m_focusedButton = 0;
    if (event->reason() == Qt::BacktabFocusReason) m_focusedButton = mw::toolbarButtonCount - 1;
    // Only a move of the keyboard's focus names the button: the focus that comes back with the
    // window after a job must leave the job's own word in the status line.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        Q_EMIT hint(hintFor(m_focusedButton));
    // Repaints to draw the focus frame.
    update();
    SkinControl::focusInEvent(event);
}

void Toolbar::focusOutEvent(QFocusEvent* event) {
    // Repaints to erase the focus frame.
    update();
    // A box or a menu over the window, or another window, leaves the focus here to come back to.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT keyboardFocusLeft();
    SkinControl::focusOutEvent(event);
}

bool Toolbar::focusNextPrevChild(bool next) {
    // Example: on button 4 of five, Tab gives 5, which fails the range check, so the base class
    // moves the focus out of the toolbar.
    if (hasFocus()) {
        const int to = m_focusedButton + (next ? 1 : -1);
        if (to >= 0 && to < mw::toolbarButtonCount) {
            m_focusedButton = to;
            Q_EMIT hint(hintFor(to));
            update();
            return true;
        }
    }
    return SkinControl::focusNextPrevChild(next);
}

void Toolbar::restoreCell(int cell) {
    // The resting image is the sheet's top row at the cell's own x.
    skin::SkinRect piece{cell * mw::toolbarButtonWidth, 0, mw::toolbarButtonWidth, mw::toolbarButtonWidth};
    if (cell == mw::thumbnailsButton && m_settings.autoThumbnails) piece = mw::thumbnailsButtonOn;
    if (cell == mw::indexButton && m_settings.autoIndex) piece = mw::indexButtonOn;
    // Whichever piece is chosen, it is drawn at the cell's place on the toolbar.
    drawPiece(m_sheet, piece, QPoint(cell * mw::toolbarButtonWidth, 0));
}

// Only x counts, so the strip past the buttons sends "Ready".
void Toolbar::moved(QMouseEvent* event) { Q_EMIT hint(hintFor(cellAt(event->position().x()))); }

void Toolbar::pressed(QMouseEvent* event) {
    // The cell is kept for released(); any mouse button shows the pressed image.
    m_pressedButton = cellAt(event->position().x());
    const skin::SkinRect piece{m_pressedButton * mw::toolbarButtonWidth, mw::toolbarButtonPressed[0].y,
                               mw::toolbarButtonWidth, mw::toolbarButtonWidth};
    drawPiece(m_sheet, piece, QPoint(piece.x, 0));
}

void Toolbar::released(QMouseEvent* event) {
    // -1 means no press since the last release, so a stray release is dropped.
    if (m_pressedButton < 0) return;
    const int button = m_pressedButton;
    // Reset before the command runs, so the press is spent even if the command takes long.
    m_pressedButton = -1;
    // Bounds are inclusive: x = 25 * (button + 1) still counts as over the pressed button.
    const QPointF at = event->position();
    const int left = button * mw::toolbarButtonWidth;
    // Example: button 2 has left = 50, so a release at x from 50 to 75 and y from 0 to 25 counts.
    const bool over = at.y() >= 0 && at.y() <= mw::toolbarButtonWidth && at.x() >= left &&
                      at.x() <= left + mw::toolbarButtonWidth;
    if (over) releasedOver(button, event->button(), event->modifiers());
    // The cell is restored whether or not the release ran a command.
    restoreCell(button);
}

void Toolbar::releasedOver(int cell, Qt::MouseButton mouseButton, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool left = mouseButton == Qt::LeftButton;
    const bool right = mouseButton == Qt::RightButton;
    // Only a left release without Shift asks for the progress window first; Options, Skins and
    // SetIndexImage always pass false.
    const bool showProgress = left && !shift;
    switch (cell) {
        case mw::albumButton:
            // The Album button ignores every button but the left.
            if (left) Q_EMIT commandRequested(Command::CompileAlbum, modifiers, showProgress);
            return;
        case mw::thumbnailsButton:
            // Right toggles; any other mouse button runs the job.
            if (right) {
                m_settings.autoThumbnails = !m_settings.autoThumbnails;
                Q_EMIT switchToggled();
            } else {
                Q_EMIT commandRequested(Command::CreateThumbnails, modifiers, showProgress);
            }
            return;
        case mw::indexButton:
            // Shift is tested before the right button, so a Shift right-click sets the index image
            // rather than toggling.
            if (shift) {
                Q_EMIT commandRequested(Command::SetIndexImage, modifiers, false);
            } else if (right) {
                m_settings.autoIndex = !m_settings.autoIndex;
                Q_EMIT switchToggled();
            } else {
                Q_EMIT commandRequested(Command::CompileAlbumIndex, modifiers, showProgress);
            }
            return;
        case mw::optionsButton:
            Q_EMIT commandRequested(Command::Options, modifiers, false);
            // The listener has run the options dialog by now, so both switches are repainted from
            // whatever settings it left.
            showSwitches();
            return;
        case mw::skinsButton:
            Q_EMIT commandRequested(Command::Skins, modifiers, false);
            return;
        default:
            return;
    }
}

}  // namespace quillaby::shell
