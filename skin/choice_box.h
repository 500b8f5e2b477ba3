#pragma once
// A drop-down list meant to sit clipped inside a frame a little smaller than itself, so that
// only its text shows on the skin. It paints just its back colour and text: a border or arrow
// drawn by the style would leave stray lines at the frame's edge.

#include <QComboBox>

namespace quillaby::skin {

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    // Pixels of the box hidden above and left of the frame; the text starts just inside them.
    void setClippedMargin(int margin) { m_margin = margin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_margin = 2;
};

}  // namespace quillaby::skin
