#include "shell/toolbar.h"

#include <QMouseEvent>
#include <cmath>

#include "skin/skin_geometry.h"

namespace quillaby::shell {

namespace mw = skin::main_window;

Toolbar::Toolbar(album::Settings& settings, QWidget* parent) : SkinControl(parent), m_settings(settings) {
    setObjectName("picToolbar");
}

void Toolbar::applySkin(const QImage& sheet) {
    m_sheet = sheet;
    drawPiece(m_sheet, mw::toolbarRest);
    if (m_settings.autoThumbnails) restoreCell(mw::thumbnailsButton);
    if (m_settings.autoIndex) restoreCell(mw::indexButton);
}

void Toolbar::showSwitches() {
    restoreCell(mw::indexButton);
    restoreCell(mw::thumbnailsButton);
}

int Toolbar::cellAt(double x) {
    // nearbyint rounds halves to even under the default rounding mode.
    const double cell = std::nearbyint(x / mw::toolbarButtonWidth - 0.5);
    if (cell < 0) return 0;
    if (cell > mw::toolbarButtonCount) return mw::toolbarButtonCount;
    return static_cast<int>(cell);
}

QString Toolbar::hintFor(int cell) {
    switch (cell) {
        case mw::albumButton:
            return QStringLiteral("Create Photo Album");
        case mw::thumbnailsButton:
            return QStringLiteral("Create Thumbnails");
        case mw::indexButton:
            return QStringLiteral("Create Album Index");
        case mw::optionsButton:
            return QStringLiteral("Change Settings and Options");
        case mw::skinsButton:
            return QStringLiteral("Change Interface Skin");
        default:
            return QStringLiteral("Ready");
    }
}

void Toolbar::restoreCell(int cell) {
    skin::SkinRect piece{cell * mw::toolbarButtonWidth, 0, mw::toolbarButtonWidth, mw::toolbarButtonWidth};
    if (cell == mw::thumbnailsButton && m_settings.autoThumbnails) piece = mw::thumbnailsButtonOn;
    if (cell == mw::indexButton && m_settings.autoIndex) piece = mw::indexButtonOn;
    drawPiece(m_sheet, piece, QPoint(cell * mw::toolbarButtonWidth, 0));
}

void Toolbar::moved(QMouseEvent* event) { Q_EMIT hint(hintFor(cellAt(event->position().x()))); }

void Toolbar::pressed(QMouseEvent* event) {
    m_pressedButton = cellAt(event->position().x());
    const skin::SkinRect piece{m_pressedButton * mw::toolbarButtonWidth, mw::toolbarButtonPressed[0].y,
                               mw::toolbarButtonWidth, mw::toolbarButtonWidth};
    drawPiece(m_sheet, piece, QPoint(piece.x, 0));
}

void Toolbar::released(QMouseEvent* event) {
    if (m_pressedButton < 0) return;
    const int button = m_pressedButton;
    m_pressedButton = -1;
    // Bounds are inclusive: x = 25 * (button + 1) still counts as over the pressed button.
    const QPointF at = event->position();
    const int left = button * mw::toolbarButtonWidth;
    const bool over = at.y() >= 0 && at.y() <= mw::toolbarButtonWidth && at.x() >= left &&
                      at.x() <= left + mw::toolbarButtonWidth;
    if (over) releasedOver(button, event->button(), event->modifiers());
    restoreCell(button);
}

void Toolbar::releasedOver(int cell, Qt::MouseButton mouseButton, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool left = mouseButton == Qt::LeftButton;
    const bool right = mouseButton == Qt::RightButton;
    const bool showProgress = left && !shift;
    switch (cell) {
        case mw::albumButton:
            if (left) Q_EMIT commandRequested(Command::CompileAlbum, modifiers, showProgress);
            return;
        case mw::thumbnailsButton:
            if (right) {
                m_settings.autoThumbnails = !m_settings.autoThumbnails;
                Q_EMIT switchToggled();
            } else {
                Q_EMIT commandRequested(Command::CreateThumbnails, modifiers, showProgress);
            }
            return;
        case mw::indexButton:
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
