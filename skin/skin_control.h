#pragma once
// The base of the small skinned controls (picture buttons, list-step buttons, the toolbar): a
// widget that keeps what is drawn on it, like a picture box, and turns Qt's mouse events into
// three calls with the pointer in the control's own pixels.

#include <QImage>
#include <QWidget>

#include "skin/skin_geometry.h"

namespace quillaby::skin {

class SkinControl : public QWidget {
    Q_OBJECT
public:
    explicit SkinControl(QWidget* parent = nullptr);

    // Copies a piece of a sheet onto the control at `at`; the rest of what is drawn stays. Parts
    // of the control never drawn on let the window's background show through.
    void drawPiece(const QImage& sheet, SkinRect piece, QPoint at = {});
    void drawImage(const QImage& image, QPoint at = {});
    // What the control shows now, at its own size.
    const QImage& face() const { return m_face; }

protected:
    virtual void pressed(QMouseEvent* /*event*/) {}
    virtual void released(QMouseEvent* /*event*/) {}
    virtual void moved(QMouseEvent* /*event*/) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A double click is a second press, as the picture boxes saw it.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void fitFace();

    QImage m_face;
};

}  // namespace quillaby::skin
