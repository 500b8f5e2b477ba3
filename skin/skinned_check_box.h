#pragma once
// A check box drawn from a skin sheet: a 13 x 13 picture that shows the state and an invisible
// area over the caption, which the window's background carries. A click on either toggles it.

#include <QImage>

#include "skin/skin_control.h"

namespace quillaby::skin {

class SkinnedCheckBox : public SkinControl {
    Q_OBJECT
public:
    // The picture goes to `picture` on `window`, the caption area to `caption`; `text` is the
    // caption the background shows, kept for accessibility.
    SkinnedCheckBox(SkinRect picture, SkinRect caption, const QString& text, QWidget* window);

    // Cuts the unchecked and checked images and shows the one for the state.
    void setPieces(const QImage& sheet, SkinRect unchecked, SkinRect checked);

    // Shows the caption on the caption area itself, for a background that does not carry it: the
    // picture when there is one, else the text drawn plainly in the given colour.
    void setCaptionPicture(const QImage& picture, const QColor& plainText);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    SkinControl* captionArea() const;

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void pressed(QMouseEvent* event) override;
    void released(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class CaptionArea;
    void toggle();

    CaptionArea* m_caption;
    QImage m_unchecked;
    QImage m_checkedImage;
    bool m_checked = false;
    bool m_down = false;
};

}  // namespace quillaby::skin
