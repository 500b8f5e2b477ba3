#include "skin/skinned_slider.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "skin/skin_control.h"
#include "skin/skin_image.h"

namespace quillaby::skin {

// One part of the slider: hands its mouse events to the slider with its role.
class SkinnedSlider::Part : public SkinControl {
public:
    Part(SkinnedSlider& slider, Role role, QWidget* parent)
        : SkinControl(parent), m_slider(slider), m_role(role) {}

protected:
    void pressed(QMouseEvent* event) override { m_slider.pressed(m_role, event); }
    void released(QMouseEvent* event) override { m_slider.released(m_role, event); }
    void moved(QMouseEvent* event) override { m_slider.moved(m_role, event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { m_slider.doubleClicked(m_role, event); }
    void keyPressEvent(QKeyEvent* event) override {
        if (!m_slider.keyPressed(event->key())) SkinControl::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        update();
        SkinControl::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        SkinControl::focusOutEvent(event);
    }
    // Only the track takes the focus; its frame shows where the keys go.
    void paintEvent(QPaintEvent* event) override {
        SkinControl::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QPen(m_slider.m_label->palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    SkinnedSlider& m_slider;
    Role m_role;
};

namespace {

QString formatValue(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 9);
}

}  // namespace

SkinnedSlider::SkinnedSlider(ScrollBusy& busy, const options_dialog::SliderPlaces& places,
                             const options_dialog::SliderRange& range, int index, QWidget* window)
    : QObject(window),
      m_busy(busy),
      m_scale{range.minimum,
              range.maximum,
              places.leftArrow.x + places.leftArrow.w,
              places.rightArrow.x - places.thumbStart.w,
              places.track.x,
              places.thumbStart.w},
      m_arrowStep(float(range.arrowStep)),
      m_pageStep(float(range.pageStep)) {
    const QString number = QString::number(index);
    // The track lies under the arrows and the thumb, which overlap its ends and take their
    // own presses.
    m_track = new Part(*this, Role::Track, window);
    m_track->setObjectName("imgScrollB" + number);
    m_track->setGeometry(toQRect(places.track));
    m_left = new Part(*this, Role::LeftArrow, window);
    m_left->setObjectName("picScLft" + number);
    m_left->setGeometry(toQRect(places.leftArrow));
    m_right = new Part(*this, Role::RightArrow, window);
    m_right->setObjectName("picScRgt" + number);
    m_right->setGeometry(toQRect(places.rightArrow));
    m_thumb = new Part(*this, Role::Thumb, window);
    m_thumb->setObjectName("picScroll" + number);
    m_thumb->setGeometry(toQRect(places.thumbStart));
    m_label = new QLabel(window);
    m_label->setObjectName("lblAmount" + number);
    m_label->setGeometry(toQRect(places.valueLabel));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setTextFormat(Qt::PlainText);
    for (QWidget* part : std::initializer_list<QWidget*>{m_left, m_right, m_thumb})
        part->setFocusPolicy(Qt::NoFocus);
    // The keyboard reaches the slider through its track: Tab, or a press on it.
    m_track->setFocusPolicy(Qt::StrongFocus);

    connect(&m_timer, &QTimer::timeout, this, &SkinnedSlider::tick);
}

void SkinnedSlider::setAccessibleName(const QString& name) { m_track->setAccessibleName(name); }

QString SkinnedSlider::accessibleName() const { return m_track->accessibleName(); }

void SkinnedSlider::setPieces(const QImage& sheet, const SliderPieces& pieces) {
    m_leftRest = cutPiece(sheet, pieces.leftRest);
    m_leftPressed = cutPiece(sheet, pieces.leftPressed);
    m_rightRest = cutPiece(sheet, pieces.rightRest);
    m_rightPressed = cutPiece(sheet, pieces.rightPressed);
    m_thumbRest = cutPiece(sheet, pieces.thumbRest);
    m_thumbPressed = cutPiece(sheet, pieces.thumbPressed);
    m_left->drawImage(m_leftRest);
    m_right->drawImage(m_rightRest);
    m_thumb->drawImage(m_thumbRest);
}

void SkinnedSlider::setTextColour(const QColor& colour) { skin::setTextColour(m_label, colour); }

double SkinnedSlider::shownValue() const { return m_label->text().toDouble(); }

void SkinnedSlider::setShownValue(double value) { m_label->setText(formatValue(value)); }

int SkinnedSlider::thumbLeft() const { return m_thumb->x(); }

void SkinnedSlider::updateSlider() {
    // Taken before events run: a release that arrives meanwhile ends the repeat, yet the press
    // that asked for this update still makes its step.
    const SliderPress press = m_press;
    QCoreApplication::processEvents();
    if (m_busy.isSet()) return;
    ScrollBusy::Guard guard(m_busy);
    const double value = m_scale.update(shownValue(), press, thumbLeft());
    setShownValue(value);
    m_thumb->move(m_scale.positionFor(value), m_thumb->y());
}

void SkinnedSlider::pressed(Role role, QMouseEvent* event) {
    // A press on any part gives the slider the keys, as on the track: the arrows and the thumb
    // take no focus of their own, so the keys would stay with the control focused before.
    if (m_track->isEnabled() && !m_track->hasFocus()) m_track->setFocus(Qt::MouseFocusReason);
    switch (role) {
        case Role::LeftArrow:
        case Role::RightArrow: {
            const bool left = role == Role::LeftArrow;
            (left ? m_left : m_right)->drawImage(left ? m_leftPressed : m_rightPressed);
            m_press = {left ? SliderAction::StepDown : SliderAction::StepUp, m_arrowStep, 0};
            break;
        }
        case Role::Track:
            m_press = {SliderAction::Page, m_pageStep, int(std::abs(std::lround(event->position().x())))};
            break;
        case Role::Thumb:
            m_thumb->drawImage(m_thumbPressed);
            m_grabOffset = int(std::lround(event->position().x()));
            m_dragging = true;
            m_busy.clear();
            return;  // a drag starts no timer
    }
    // Every press takes effect, even one that comes while another update lets events run.
    m_busy.clear();
    updateSlider();
    startTimer(firstRepeatMs);
}

void SkinnedSlider::released(Role role, QMouseEvent* event) {
    switch (role) {
        case Role::LeftArrow:
            m_press.action = SliderAction::None;
            m_left->drawImage(m_leftRest);
            break;
        case Role::RightArrow:
            m_press.action = SliderAction::None;
            m_right->drawImage(m_rightRest);
            break;
        case Role::Track:
            m_press.action = SliderAction::None;
            break;
        case Role::Thumb:
            // The value is where the button was released: a quick drag's moves may all be
            // overtaken by this release while they let events run, and place nothing.
            if (m_dragging) placeThumb(event->globalPosition());
            m_dragging = false;
            QCoreApplication::processEvents();
            m_thumb->drawImage(m_thumbRest);
            break;
    }
}

void SkinnedSlider::moved(Role role, QMouseEvent* event) {
    if (role == Role::Thumb) dragThumb(event->globalPosition());
}

void SkinnedSlider::doubleClicked(Role role, QMouseEvent* event) {
    // A double click arrives in place of its second press. The thumb takes it as a press, so a
    // drag can start from it; on an arrow or the track it is no new press: the first click's
    // release has already ended its action, so this update changes nothing.
    if (role == Role::Thumb) {
        pressed(role, event);
        return;
    }
    QCoreApplication::processEvents();
    updateSlider();
}

bool SkinnedSlider::keyPressed(int key) {
    double value = std::nearbyint(shownValue());
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            value -= m_arrowStep;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            value += m_arrowStep;
            break;
        case Qt::Key_PageDown:
            value -= m_pageStep;
            break;
        case Qt::Key_PageUp:
            value += m_pageStep;
            break;
        case Qt::Key_Home:
            value = m_scale.minimum;
            break;
        case Qt::Key_End:
            value = m_scale.maximum;
            break;
        default:
            return false;
    }
    value = std::clamp(value, double(m_scale.minimum), double(m_scale.maximum));
    setShownValue(value);
    m_thumb->move(m_scale.positionFor(value), m_thumb->y());
    return true;
}

void SkinnedSlider::dragThumb(QPointF globalPointer) {
    // Without a drag no events run: Qt hands a press that comes with a new pointer position on as
    // a move followed by the press, and events let run in that move would handle the drag's later
    // moves and its release before its press, which then starts a drag that never ends.
    if (!m_dragging) return;
    // Events may run below, and a newer move may be handled in them: this older one then has
    // nothing left to say, or it would put the thumb back where the pointer was.
    const uint64_t move = ++m_moves;
    QCoreApplication::processEvents();
    if (move != m_moves || m_busy.isSet() || !m_dragging) return;
    ScrollBusy::Guard guard(m_busy);
    placeThumb(globalPointer);
}

void SkinnedSlider::placeThumb(QPointF globalPointer) {
    // The pointer in the window's pixels, not in the thumb's: the thumb may have moved since
    // the event was made.
    const double pointerX = m_thumb->parentWidget()->mapFromGlobal(globalPointer).x();
    const int wanted = int(std::lround(pointerX)) - m_grabOffset;
    const int position = std::clamp(wanted, m_scale.positionMin, m_scale.positionMax);
    const double value = m_scale.valueFor(position);
    setShownValue(value);
    // The thumb stands only where a whole value puts it.
    const int snapped = m_scale.positionFor(value);
    if (snapped != thumbLeft()) m_thumb->move(snapped, m_thumb->y());
}

void SkinnedSlider::tick() {
    if (m_press.action == SliderAction::None) {
        stopTimer();
        return;
    }
    startTimer(repeatMs);
    updateSlider();
}

void SkinnedSlider::setManualTicks(bool manual) {
    m_manualTicks = manual;
    if (manual) m_timer.stop();
}

void SkinnedSlider::startTimer(int interval) {
    m_interval = interval;
    if (m_manualTicks) return;
    if (m_timer.interval() != interval || !m_timer.isActive()) m_timer.start(interval);
}

void SkinnedSlider::stopTimer() {
    m_interval = 0;
    m_timer.stop();
}

}  // namespace quillaby::skin
