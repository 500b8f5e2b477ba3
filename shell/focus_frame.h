#pragma once
// A frame drawn over a list's edge while the list has the keyboard focus. The style's own cues
// (a faint change of the list's thin border, the current entry's outline) barely show on the
// skin's field colours.

#include <QColor>
#include <QWidget>

namespace quillaby::shell {

class FocusFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;

    // Follows `list`: lies over its outer edge, shown while it has the focus.
    explicit FocusFrame(QWidget* list);

    // The frame's colour: the skin's text colour, which stands out on the field's back colour.
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_list;
    QColor m_colour = Qt::black;
};

}  // namespace quillaby::shell
