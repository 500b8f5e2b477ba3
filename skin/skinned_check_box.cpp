#include "skin/skinned_check_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "skin/skin_image.h"

namespace quillaby::skin {

namespace {

// A press and a release of the left button, both over the control.
bool isClick(bool wasDown, QWidget* control, QMouseEvent* release) {
    return wasDown && release->button() == Qt::LeftButton &&
           control->rect().contains(release->position().toPoint());
}

}  // namespace

// The caption area: left clear, so the caption of the background shows through it, unless it is
// told to show the caption itself.
class SkinnedCheckBox::CaptionArea : public SkinControl {
public:
    CaptionArea(SkinnedCheckBox& box, QWidget* parent) : SkinControl(parent), m_box(box) {}

    void showPlainText(const QColor& colour) {
        m_plainText = colour;
        update();
    }

protected:
    // The focus frame lies around the caption: the 13-pixel picture has no room for one.
    void paintEvent(QPaintEvent* event) override {
        SkinControl::paintEvent(event);
        QPainter painter(this);
        if (m_plainText.isValid()) {
            painter.setPen(m_plainText);
            painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, accessibleName());
        }
        if (!m_box.hasFocus()) return;
        painter.setPen(QPen(m_box.palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

protected:
    void pressed(QMouseEvent*) override { m_down = true; }
    void released(QMouseEvent* event) override {
        const bool click = isClick(m_down, this, event);
        m_down = false;
        if (click) m_box.toggle();
    }

private:
    SkinnedCheckBox& m_box;
    QColor m_plainText;  // invalid: the caption is not drawn as text
    bool m_down = false;
};

SkinnedCheckBox::SkinnedCheckBox(SkinRect picture, SkinRect caption, const QString& text, QWidget* window)
    : SkinControl(window) {
    setGeometry(toQRect(picture));
    setAccessibleName(text);
    // Tab reaches it and Space switches it, as a standard check box.
    setFocusPolicy(Qt::TabFocus);
    m_caption = new CaptionArea(*this, window);
    m_caption->setGeometry(toQRect(caption));
    m_caption->setAccessibleName(text);
    m_caption->setFocusPolicy(Qt::NoFocus);
}

void SkinnedCheckBox::setPieces(const QImage& sheet, SkinRect unchecked, SkinRect checked) {
    m_unchecked = cutPiece(sheet, unchecked);
    m_checkedImage = cutPiece(sheet, checked);
    drawImage(m_checked ? m_checkedImage : m_unchecked);
}

SkinControl* SkinnedCheckBox::captionArea() const { return m_caption; }

void SkinnedCheckBox::setCaptionPicture(const QImage& picture, const QColor& plainText) {
    QImage shown = picture;
    if (shown.isNull()) {
        // Wipes what an earlier skin's picture left.
        shown = QImage(m_caption->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
    }
    m_caption->drawImage(shown);
    m_caption->showPlainText(picture.isNull() ? plainText : QColor());
}

void SkinnedCheckBox::setChecked(bool checked) {
    m_checked = checked;
    drawImage(m_checked ? m_checkedImage : m_unchecked);
}

void SkinnedCheckBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        toggle();
        return;
    }
    SkinControl::keyPressEvent(event);
}

void SkinnedCheckBox::focusInEvent(QFocusEvent* event) {
    m_caption->update();
    SkinControl::focusInEvent(event);
}

void SkinnedCheckBox::focusOutEvent(QFocusEvent* event) {
    m_caption->update();
    SkinControl::focusOutEvent(event);
}

void SkinnedCheckBox::toggle() {
    setChecked(!m_checked);
    Q_EMIT toggled(m_checked);
}

void SkinnedCheckBox::pressed(QMouseEvent*) { m_down = true; }

void SkinnedCheckBox::released(QMouseEvent* event) {
    const bool click = isClick(m_down, this, event);
    m_down = false;
    if (click) toggle();
}

}  // namespace quillaby::skin
