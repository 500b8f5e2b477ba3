// The skinned slider on a window: thumb places, a held arrow and a held track press driven tick
// by tick, dragging with snapping and clamping, a double click, and ScrollBusy.

#include "skin/skinned_slider.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>

#include "skin/scroll_busy.h"
#include "skin/skin_control.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace od = skin::options_dialog;
using skin::SkinnedSlider;
using test::GuiFixture;

namespace {

const QImage& sheet() {
    static const QImage image = GuiFixture::optionsSheet(1, GuiFixture::kDefaultColours);
    return image;
}

QImage piece(skin::SkinRect r) { return skin::cutPiece(sheet(), r); }

// A window of the options dialog's size holding one slider of the dialog, with manual ticks.
struct Host {
    explicit Host(int index, double value) {
        window.setFixedSize(od::windowSize.w, od::windowSize.h);
        slider = new SkinnedSlider(busy, od::sliders[size_t(index)], od::sliderRanges[size_t(index)], index,
                                   &window);
        slider->setPieces(sheet(), {od::leftArrowRest, od::leftArrowPressed, od::rightArrowRest,
                                    od::rightArrowPressed, od::thumbRest, od::thumbPressed});
        slider->setManualTicks(true);
        slider->setShownValue(value);
        slider->updateSlider();
        window.show();
        ok = QTest::qWaitForWindowExposed(&window);
    }
    QString shown() const { return slider->valueLabel()->text(); }
    // A point of a part, in window coordinates.
    QPoint at(QWidget* part, QPoint inside) const { return part->geometry().topLeft() + inside; }
    void send(QEvent::Type type, QWidget* part, QPoint inside, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        test::sendMouse(type, &window, at(part, inside), button, held, part);
    }

    QWidget window;
    skin::ScrollBusy busy;
    SkinnedSlider* slider = nullptr;
    bool ok = false;
};

}  // namespace

class SkinnedSliderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void thumbStandsWhereTheValuePutsIt_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("thumbX");
        QTest::newRow("thumbnail size 160") << 0 << 160.0 << "160" << 87;
        QTest::newRow("photos per row 6") << 1 << 6.0 << "6" << 84;
        QTest::newRow("index image size 320") << 2 << 320.0 << "320" << 147;
        QTest::newRow("albums per row 3") << 3 << 3.0 << "3" << 53;
        QTest::newRow("28, a half to even") << 0 << 28.0 << "28" << 37;
        QTest::newRow("above the range is clamped by an update") << 0 << 1000.0 << "640" << 267;
    }
    void thumbStandsWhereTheValuePutsIt() {
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(int, thumbX);
        Host host(index, value);
        QVERIFY(host.ok);
        QCOMPARE(host.shown(), shown);
        QCOMPARE(host.slider->thumb()->geometry(),
                 QRect(thumbX, od::sliders[size_t(index)].thumbStart.y, 13, 13));
        QCOMPARE(host.slider->timerInterval(), 0);
    }

    void heldArrowStepsAtOnceThenAfter675ThenEvery100() {
        Host host(od::photosPerRowSlider, 6);
        QVERIFY(host.ok);
        QWidget* right = host.slider->rightArrow();
        host.send(QEvent::MouseButtonPress, right, {8, 8}, Qt::LeftButton);
        QCOMPARE(host.shown(), "7");
        QCOMPARE(host.slider->timerInterval(), SkinnedSlider::firstRepeatMs);
        QVERIFY(test::samePixels(host.slider->rightArrow()->face(), piece(od::rightArrowPressed)));

        host.slider->tick();
        QCOMPARE(host.shown(), "8");
        QCOMPARE(host.slider->timerInterval(), SkinnedSlider::repeatMs);
        for (int expected = 9; expected <= 24; ++expected) {
            host.slider->tick();
            QCOMPARE(host.shown(), QString::number(expected));
        }
        // At the maximum the value and the thumb stay.
        host.slider->tick();
        QCOMPARE(host.shown(), "24");
        QCOMPARE(host.slider->thumbLeft(), 267);

        host.send(QEvent::MouseButtonRelease, right, {8, 8}, Qt::NoButton);
        QVERIFY(test::samePixels(host.slider->rightArrow()->face(), piece(od::rightArrowRest)));
        QCOMPARE(host.slider->timerInterval(), SkinnedSlider::repeatMs);  // until its next tick
        host.slider->tick();
        QCOMPARE(host.slider->timerInterval(), 0);
        QCOMPARE(host.shown(), "24");
    }

    void heldTrackPagesUntilTheThumbCoversThePressPoint_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("pressOffset");  // from the track's left edge
        QTest::addColumn<int>("step");
        QTest::newRow("right of the thumb") << 160.0 << 200 << 16;
        QTest::newRow("left of the thumb") << 600.0 << 20 << -16;
        QTest::newRow("at the right end, never past the maximum") << 560.0 << 247 << 16;
    }
    void heldTrackPagesUntilTheThumbCoversThePressPoint() {
        QFETCH(double, start);
        QFETCH(int, pressOffset);
        QFETCH(int, step);
        Host host(od::thumbnailSizeSlider, start);
        QVERIFY(host.ok);
        host.send(QEvent::MouseButtonPress, host.slider->track(), {pressOffset, 8}, Qt::LeftButton);
        QCOMPARE(host.shown().toDouble(), start + step);
        QCOMPARE(host.slider->timerInterval(), SkinnedSlider::firstRepeatMs);

        double previous = start + step;
        int ticks = 0;
        for (; ticks < 100; ++ticks) {
            host.slider->tick();
            const double now = host.shown().toDouble();
            if (now == previous) break;
            QVERIFY(now == previous + step || now == 640 || now == 16);
            previous = now;
        }
        QVERIFY(ticks < 100);
        QVERIFY(previous >= 16 && previous <= 640);
        const int thumbOnTrack = host.slider->thumbLeft() - od::sliders[0].track.x;
        const bool covers = thumbOnTrack <= pressOffset && pressOffset <= thumbOnTrack + 13;
        QVERIFY(covers || previous == 640 || previous == 16);

        host.send(QEvent::MouseButtonRelease, host.slider->track(), {pressOffset, 8}, Qt::NoButton);
        host.slider->tick();
        QCOMPARE(host.slider->timerInterval(), 0);
    }

    void draggedThumbSnapsAndStaysOnItsTrack_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("position");  // where the pointer takes the thumb's left edge
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("thumbX");
        QTest::newRow("16..640 to 100") << 0 << 100 << "195" << 100;
        QTest::newRow("1..24 to 100 snaps to 104") << 1 << 100 << "8" << 104;
        QTest::newRow("beyond the right arrow") << 1 << 400 << "24" << 267;
        QTest::newRow("beyond the left arrow") << 2 << -80 << "16" << 33;
    }
    void draggedThumbSnapsAndStaysOnItsTrack() {
        QFETCH(int, index);
        QFETCH(int, position);
        QFETCH(QString, shown);
        QFETCH(int, thumbX);
        Host host(index, index % 2 ? 6 : 160);
        QVERIFY(host.ok);
        QWidget* thumb = host.slider->thumb();
        const QPoint grab(4, 6);
        host.send(QEvent::MouseButtonPress, thumb, grab, Qt::LeftButton);
        QVERIFY(test::samePixels(host.slider->thumb()->face(), piece(od::thumbPressed)));
        // Moves arrive at the thumb, which holds the pointer, in its own coordinates.
        for (int x : {thumb->x() + 10, position}) {
            const QPoint inside = QPoint(x + grab.x() - thumb->x(), grab.y());
            host.send(QEvent::MouseMove, thumb, inside, Qt::LeftButton);
        }
        QCOMPARE(host.shown(), shown);
        QCOMPARE(thumb->x(), thumbX);
        // Released where the last move left the pointer.
        host.send(QEvent::MouseButtonRelease, thumb, QPoint(position + grab.x() - thumb->x(), grab.y()),
                  Qt::NoButton);
        QVERIFY(test::samePixels(host.slider->thumb()->face(), piece(od::thumbRest)));
        // After the release the pointer no longer drags.
        host.send(QEvent::MouseMove, thumb, QPoint(-40, 6), Qt::NoButton);
        QCOMPARE(host.shown(), shown);
        QCOMPARE(host.slider->timerInterval(), 0);
    }

    // A move handled while an older one lets events run: the thumb ends under the last pointer
    // position, not where the older move would put it.
    void overtakenMoveIsDropped() {
        Host host(0, 160);
        QVERIFY(host.ok);
        QWidget* thumb = host.slider->thumb();
        const QPoint grab(4, 6);
        host.send(QEvent::MouseButtonPress, thumb, grab, Qt::LeftButton);
        // The newer move comes in while the older one lets events run.
        QMetaObject::invokeMethod(
            &host.window,
            [&] {
                host.send(QEvent::MouseMove, thumb, QPoint(100 + grab.x() - thumb->x(), grab.y()),
                          Qt::LeftButton);
            },
            Qt::QueuedConnection);
        host.send(QEvent::MouseMove, thumb, QPoint(200 + grab.x() - thumb->x(), grab.y()), Qt::LeftButton);
        QCOMPARE(host.shown(), QString("195"));
        QCOMPARE(thumb->x(), 100);
    }

    // Press, two moves and the release queued together, as a quick real drag delivers them: Qt
    // hands the press, which comes with a new pointer position, on as a hover move and then the
    // press; the drag's moves let events run, so the later events are handled inside them. The
    // value is where the button was released.
    void dragWhoseEventsArriveAllAtOnceEndsWhereReleased() {
        Host host(0, 160);
        QVERIFY(host.ok);
        // The window has settled where it is shown: the events carry screen positions.
        QTest::qWait(50);
        QWidget* thumb = host.slider->thumb();
        const QPoint grab(4, 6);
        const QPoint pressed = host.at(thumb, grab);
        auto send = [&host, thumb, pressed](QEvent::Type type, int dx, Qt::MouseButton button,
                                            Qt::MouseButtons held) {
            const QPoint global = host.window.mapToGlobal(pressed + QPoint(dx, 0));
            QMouseEvent event(type, QPointF(thumb->mapFromGlobal(global)), QPointF(global), button, held,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(thumb, &event);
        };
        // The drag's moves and its release wait in the queue, each made as it is delivered, as the
        // window system's queue makes them, while the press is handed on.
        for (int dx : {6, 13})
            QMetaObject::invokeMethod(
                thumb, [&send, dx] { send(QEvent::MouseMove, dx, Qt::NoButton, Qt::LeftButton); },
                Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            thumb, [&send] { send(QEvent::MouseButtonRelease, 13, Qt::LeftButton, Qt::NoButton); },
            Qt::QueuedConnection);
        send(QEvent::MouseMove, 0, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(host.shown(), QString("195"));
        QCOMPARE(thumb->x(), 100);
        QVERIFY(test::samePixels(host.slider->thumb()->face(), piece(od::thumbRest)));
    }

    // The keyboard reaches a slider through its track.
    void keysStepPageAndGoToTheEnds() {
        Host host(1, 6);
        QVERIFY(host.ok);
        QWidget* track = host.slider->track();
        QCOMPARE(track->focusPolicy(), Qt::StrongFocus);
        const QList<std::pair<Qt::Key, QString>> keys{
            {Qt::Key_Right, "7"},  {Qt::Key_Up, "8"},       {Qt::Key_Left, "7"},
            {Qt::Key_PageUp, "9"}, {Qt::Key_PageDown, "7"}, {Qt::Key_End, "24"},
            {Qt::Key_Right, "24"}, {Qt::Key_Home, "1"},     {Qt::Key_PageDown, "1"}};
        for (const auto& [key, shown] : keys) {
            QTest::keyClick(track, key);
            QCOMPARE(host.shown(), shown);
            QCOMPARE(host.slider->thumbLeft(), host.slider->scale().positionFor(shown.toInt()));
        }
    }

    void hoveringOverTheThumbChangesNothing() {
        Host host(od::thumbnailSizeSlider, 160);
        QVERIFY(host.ok);
        host.send(QEvent::MouseMove, host.slider->thumb(), {2, 5}, Qt::NoButton);
        host.send(QEvent::MouseMove, host.slider->thumb(), {40, 5}, Qt::NoButton);
        QCOMPARE(host.shown(), "160");
        QCOMPARE(host.slider->thumbLeft(), 87);
    }

    void doubleClickOnAnArrowStepsOnce() {
        Host host(od::albumsPerRowSlider, 3);
        QVERIFY(host.ok);
        // Through the window system, which turns the second press into a double click.
        const QPoint point = host.at(host.slider->leftArrow(), {8, 8});
        QTest::mouseDClick(host.window.windowHandle(), Qt::LeftButton, {}, point);
        QCOMPARE(host.shown(), "2");
        host.slider->tick();
        QCOMPARE(host.slider->timerInterval(), 0);
        QCOMPARE(host.shown(), "2");
        // A single click after it steps again.
        QTest::mouseClick(host.window.windowHandle(), Qt::LeftButton, {}, point);
        QCOMPARE(host.shown(), "1");
    }

    void anUpdateWhileScrollBusyIsSetDoesNothingButAPressAlwaysActs() {
        Host host(od::photosPerRowSlider, 6);
        QVERIFY(host.ok);
        host.send(QEvent::MouseButtonPress, host.slider->rightArrow(), {8, 8}, Qt::LeftButton);
        QCOMPARE(host.shown(), "7");
        host.busy.set();  // another scroll action is letting events run
        host.slider->tick();
        QCOMPARE(host.shown(), "7");
        // A new press clears the flag and takes effect.
        host.send(QEvent::MouseButtonRelease, host.slider->rightArrow(), {8, 8}, Qt::NoButton);
        host.send(QEvent::MouseButtonPress, host.slider->leftArrow(), {8, 8}, Qt::LeftButton);
        QCOMPARE(host.shown(), "6");
        QVERIFY(!host.busy.isSet());
    }
};

QTEST_MAIN(SkinnedSliderTest)
#include "skinned_slider_test.moc"
