/*
 * Keeps a lasting face image in device pixels. drawPiece and drawImage paint onto it in source
 * mode, so their pixels, transparency included, replace what was there. paintEvent shows the face,
 * and the mouse overrides pass on to the pressed, released and moved hooks.
 */
#include "skin/skin_control.h"

#include <QMouseEvent>
#include <QPainter>

#include "skin/skin_image.h"

namespace quillaby::skin {

SkinControl::SkinControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // A transparent 1 x 1 face until fitFace first sizes it.
    m_face = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    m_face.fill(Qt::transparent);
}

void SkinControl::drawPiece(const QImage& sheet, SkinRect piece, QPoint at) {
    drawImage(cutPiece(sheet, piece), at);
}

void SkinControl::drawImage(const QImage& image, QPoint at) {
    // A control placed but not shown yet has had no resize event.
    fitFace();
    QPainter painter(&m_face);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, image);
    painter.end();
    update();
}

void SkinControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_face);
}

void SkinControl::resizeEvent(QResizeEvent*) { fitFace(); }

void SkinControl::fitFace() {
    // In device pixels, so pieces of @2x sheets keep their detail.
    const qreal ratio = devicePixelRatioF();
    // expandedTo keeps at least one pixel: a 0 x 0 control at ratio 2 gets a 2 x 2 face.
    const QSize wanted = (QSizeF(size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (m_face.size() == wanted && m_face.devicePixelRatio() == ratio) return;
    QImage grown(wanted, QImage::Format_ARGB32_Premultiplied);
    grown.setDevicePixelRatio(ratio);
    grown.fill(Qt::transparent);
    QPainter painter(&grown);
    // The old face goes into the top-left, so what was drawn survives a resize; a shrink crops it.
    painter.drawImage(QPoint(0, 0), m_face);
    painter.end();
    m_face = grown;
}

void SkinControl::mousePressEvent(QMouseEvent* event) { pressed(event); }
void SkinControl::mouseReleaseEvent(QMouseEvent* event) { released(event); }
void SkinControl::mouseMoveEvent(QMouseEvent* event) { moved(event); }
void SkinControl::mouseDoubleClickEvent(QMouseEvent* event) { pressed(event); }

}  // namespace quillaby::skin
