#pragma once
// A slider assembled from pictures of a skin sheet: a left and a right arrow that step the value,
// a track under the thumb that pages towards the press point, a thumb that is dragged, and a
// right-aligned label that shows the value. Holding an arrow or the track repeats: one update at
// the press, the next after 675 ms, then one every 100 ms until the release.
//
// The label's text is the value: every update reads it back as a whole number and writes the
// result, so a value shown from outside the range stays as it is until the slider is used.

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <cstdint>

#include "skin/scroll_busy.h"
#include "skin/skin_geometry.h"
#include "skin/slider_scale.h"

class QLabel;
class QMouseEvent;
class QWidget;

namespace quillaby::skin {

class SkinControl;

struct SliderPieces {
    SkinRect leftRest, leftPressed;
    SkinRect rightRest, rightPressed;
    SkinRect thumbRest, thumbPressed;
};

class SkinnedSlider : public QObject {
    Q_OBJECT
public:
    static constexpr int firstRepeatMs = 675;
    static constexpr int repeatMs = 100;

    // Places the parts on `window`; their object names end in `index` (picScLft0, imgScrollB0,
    // picScroll0, picScRgt0, lblAmount0).
    SkinnedSlider(ScrollBusy& busy, const options_dialog::SliderPlaces& places,
                  const options_dialog::SliderRange& range, int index, QWidget* window);

    // The caption beside the slider, as its accessible name: the track, which takes the focus,
    // carries it.
    void setAccessibleName(const QString& name);
    QString accessibleName() const;

    // Cuts the arrow and thumb images and shows their images at rest.
    void setPieces(const QImage& sheet, const SliderPieces& pieces);
    void setTextColour(const QColor& colour);

    // The value as the label shows it, and writing it there as it is (no clamping).
    double shownValue() const;
    void setShownValue(double value);
    // Applies the pending action (none outside a press) and places the thumb for the result.
    void updateSlider();

    int thumbLeft() const;
    const SliderScale& scale() const { return m_scale; }

    // The repeat timer's interval, 0 while it is stopped.
    int timerInterval() const { return m_interval; }
    // One tick of the repeat timer. With manual ticks the timer never runs by itself and only
    // calls of tick() advance it.
    void tick();
    void setManualTicks(bool manual);

    SkinControl* leftArrow() const { return m_left; }
    SkinControl* rightArrow() const { return m_right; }
    SkinControl* track() const { return m_track; }
    SkinControl* thumb() const { return m_thumb; }
    QLabel* valueLabel() const { return m_label; }

private:
    class Part;
    friend class Part;
    enum class Role { LeftArrow, RightArrow, Track, Thumb };

    void pressed(Role role, QMouseEvent* event);
    void released(Role role, QMouseEvent* event);
    void moved(Role role, QMouseEvent* event);
    void doubleClicked(Role role, QMouseEvent* event);
    void dragThumb(QPointF globalPointer);
    // The thumb's value and place for the pointer at globalPointer, grabbed where it was pressed.
    void placeThumb(QPointF globalPointer);
    // The keys of a focused slider: arrows step, Page Up/Down page, Home/End go to the ends.
    // False for any other key.
    bool keyPressed(int key);
    void startTimer(int interval);
    void stopTimer();

    ScrollBusy& m_busy;
    SliderScale m_scale;
    float m_arrowStep;
    float m_pageStep;
    SliderPress m_press;
    bool m_dragging = false;
    int m_grabOffset = 0;  // where the thumb was grabbed, from its left edge
    uint64_t m_moves = 0;  // pointer moves of the thumb handled so far

    QTimer m_timer;
    int m_interval = 0;
    bool m_manualTicks = false;

    SkinControl* m_left;
    SkinControl* m_right;
    SkinControl* m_track;
    SkinControl* m_thumb;
    QLabel* m_label;
    QImage m_leftRest, m_leftPressed, m_rightRest, m_rightPressed, m_thumbRest, m_thumbPressed;
};

}  // namespace quillaby::skin
