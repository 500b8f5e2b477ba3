#pragma once
// A picture button cut from a sheet: the image at rest, or the pressed image from a press until
// the release. Only a press and a release both over the button click it.

#include "skin/skin_control.h"

namespace quillaby::skin {

class PictureButton : public SkinControl {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Cuts both images from the sheet and shows the one at rest.
    void setPieces(const QImage& sheet, SkinRect rest, SkinRect pressed);

Q_SIGNALS:
    void clicked();

protected:
    void pressed(QMouseEvent* event) override;
    void released(QMouseEvent* event) override;

private:
    QImage m_rest;
    QImage m_pressed;
    bool m_down = false;
};

}  // namespace quillaby::skin
