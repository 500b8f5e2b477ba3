// The skinned message box: its answers by mouse, key and window manager, pressed images, the
// wrapped message, its place and a skin without its bitmaps.

#include "skin/skinned_message_box.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "skin/picture_button.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mb = skin::message_box;
using test::GuiFixture;

namespace {

// A message whose path and question are split by blank lines. It is short enough that the box
// keeps its own font. It also serves as the question for the answer and ask tests.
const QString kQuestion =
    "Your photo album has been created:\n\n/Photos/Album/Holiday.htm\n\nWould you like to view it now?";

// Finds a box's picture button by its object name "Picture1_<index>": 0 is Yes, 1 is No and 2 is
// the close box, as the answer rows and the press tests pair them. It returns null when no child
// has that name.
skin::PictureButton* picture(QWidget& box, int index) {
    return box.findChild<skin::PictureButton*>(QString("Picture1_%1").arg(index));
}

}  // namespace

class SkinnedMessageBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    // Each row names one way of answering and the int that finished must carry. Enter gives Yes.
    // Esc and a close by the window manager give No. The close box has its own AnswerCloseBox.
    void answers_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << "yes" << int(skin::AnswerYes);
        QTest::newRow("No") << "no" << int(skin::AnswerNo);
        QTest::newRow("close box") << "close box" << int(skin::AnswerCloseBox);
        QTest::newRow("Enter") << "enter" << int(skin::AnswerYes);
        QTest::newRow("Esc") << "esc" << int(skin::AnswerNo);
        QTest::newRow("Alt+Y") << "alt+y" << int(skin::AnswerYes);
        QTest::newRow("Alt+N") << "alt+n" << int(skin::AnswerNo);
        QTest::newRow("window manager close") << "close" << int(skin::AnswerNo);
    }
    void answers() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        GuiFixture fixture;
        skin::SkinnedMessageBox box(fixture.skinFolder("~Default"));
        QVERIFY(box.skinLoaded());
        box.setText(kQuestion);
        // The spy exists before show, so no finished emission can be missed.
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        if (way == "yes") QTest::mouseClick(picture(box, 0), Qt::LeftButton);
        if (way == "no") QTest::mouseClick(picture(box, 1), Qt::LeftButton);
        if (way == "close box") QTest::mouseClick(picture(box, 2), Qt::LeftButton);
        if (way == "enter") QTest::keyClick(&box, Qt::Key_Return);
        if (way == "esc") QTest::keyClick(&box, Qt::Key_Escape);
        if (way == "alt+y") QTest::keyClick(&box, Qt::Key_Y, Qt::AltModifier);
        if (way == "alt+n") QTest::keyClick(&box, Qt::Key_N, Qt::AltModifier);
        // As the window manager closes it: through the platform window.
        if (way == "close") box.windowHandle()->close();
        // A click may emit finished at once. Otherwise wait() runs the event loop until a later
        // emission arrives or its timeout ends. Either way exactly one emission must be counted.
        QVERIFY(finished.count() == 1 || finished.wait());
        QCOMPARE(finished.count(), 1);
        // The first argument of finished(int) is the dialog's result, which is compared with the
        // row's answer.
        QCOMPARE(finished.first().at(0).toInt(), answer);
        QVERIFY(!box.isVisible());
    }

    void pressMoveReleaseKeepsTheBoxOpen_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("Yes") << 0;
        QTest::newRow("No") << 1;
        QTest::newRow("close box") << 2;
    }
    void pressMoveReleaseKeepsTheBoxOpen() {
        QFETCH(int, button);
        GuiFixture fixture;
        skin::SkinnedMessageBox box(fixture.skinFolder("~Default"));
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage sheet = GuiFixture::messageSheet(1, GuiFixture::kDefaultColours);
        // The close box has its own rest and pressed rectangles. Yes and No index the buttonRest
        // and buttonPressed arrays by 0 and 1.
        const skin::SkinRect rest = button == 2 ? mb::closeRest : mb::buttonRest[button];
        const skin::SkinRect pressed = button == 2 ? mb::closePressed : mb::buttonPressed[button];
        skin::PictureButton* target = picture(box, button);
        // Before any press the face equals the rest piece cut from a message sheet built with the
        // default colours.
        QVERIFY(test::samePixels(target->face(), sheet.copy(skin::toQRect(rest))));

        QTest::mousePress(target, Qt::LeftButton);
        QVERIFY(test::samePixels(target->face(), sheet.copy(skin::toQRect(pressed))));
        // The pointer leaves the button before the release. The face must then return to rest, and
        // no answer may be given.
        QTest::mouseMove(target, QPoint(-20, -20));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(test::samePixels(target->face(), sheet.copy(skin::toQRect(rest))));
        // Lets queued events run, so that a finished emitted later by the release would still be
        // counted.
        QTest::qWait(0);
        QCOMPARE(finished.count(), 0);
        QVERIFY(box.isVisible());
    }

    void colourTitleAndPlaceFollowTheSkin_data() {
        QTest::addColumn<QString>("skinName");
        QTest::newRow("default") << "~Default";
        QTest::newRow("second") << "Second";
    }
    // Each skin gives the title label its own colour. Its text colour must show in the drawn
    // message.
    void colourTitleAndPlaceFollowTheSkin() {
        QFETCH(QString, skinName);
        GuiFixture fixture;
        const test::SkinColours& colours =
            skinName == "Second" ? GuiFixture::kSecondColours : GuiFixture::kDefaultColours;
        skin::SkinnedMessageBox box(fixture.skinFolder(skinName));
        auto* title = box.findChild<QLabel*>("Label2");
        QCOMPARE(title->text(), QString("Quillaby"));
        QCOMPARE(title->palette().color(QPalette::WindowText), colours.title);
        const QRect screen = box.screen()->geometry();
        // The box stands centred across the screen and a third of the way down, for a 215 by 149
        // window. On a 1920 by 1080 screen it stands at ((1920-215)/2, (1080-149)/3) = (852, 310).
        QCOMPARE(box.pos(), QPoint((screen.width() - 215) / 2, (screen.height() - 149) / 3));

        box.setText("W");
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // This 20 by 20 square is where the single letter W is drawn.
        const QImage text = test::grabImage(&box, QRect(8, 24, 20, 20));
        // For each pixel the distance is the sum of its absolute channel differences from the
        // skin's text colour. The closest pixel must be under 40, which allows for antialiased
        // edges.
        int best = 1 << 30;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x) {
                const QColor c = text.pixelColor(x, y);
                best = std::min(best, std::abs(c.red() - colours.text.red()) +
                                          std::abs(c.green() - colours.text.green()) +
                                          std::abs(c.blue() - colours.text.blue()));
            }
        QVERIFY2(best < 40, qPrintable(QString::number(best)));
    }

    void longPathWrapsInsideTheTextArea() {
        GuiFixture fixture;
        skin::SkinnedMessageBox box(fixture.skinFolder("~Default"));
        // The 60 x's give a path with no break point that is wider than the message area.
        box.setText("/Photos/Album/" + QString(60, 'x') + ".htm");
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage shown = test::grabImage(&box);
        // The expected background at the full window size is used to tell drawn pixels from
        // untouched ones.
        const QImage background = GuiFixture::background(21, QSize(mb::windowSize.w, mb::windowSize.h));
        const QRect area = skin::toQRect(mb::messageLabel);
        // Right of the area the background is untouched; the text's second line is drawn.
        const QRect right(area.right() + 1, area.top(), mb::windowSize.w - area.right() - 1, area.height());
        QVERIFY(test::samePixels(shown.copy(right), background.copy(right)));
        // This band lies 16 pixels below the area's top and is 12 pixels tall. Pixels differing
        // from the background there show that the path wrapped onto a second line.
        const QRect secondLine(area.left(), area.top() + 16, area.width(), 12);
        QVERIFY(!test::samePixels(shown.copy(secondLine), background.copy(secondLine)));
    }

    // The closing question of a run with failures and movies that play only outside a browser:
    // written smaller, so that the question at its end is not cut off. A short one keeps the font.
    void aMessageTooLongForItsAreaIsWrittenSmallerToFit() {
        GuiFixture fixture;
        skin::SkinnedMessageBox box(fixture.skinFolder("~Default"));
        box.setText(kQuestion);
        // A message that fits keeps the box's own font.
        QCOMPARE(box.messageFont(), box.font());
        box.setText(
            "Your photo album has been created:\n/Photos/Album/20240720 Mountain Trip with Friends.htm\n\n"
            "12 pictures failed. 3 movies play only outside a browser; the options can make copies.\n\n"
            "Would you like to view it now?");
        const QFont font = box.messageFont();
        QVERIFY(font.pointSizeF() < box.font().pointSizeF());
        // Shrinking stops at 6 points.
        QVERIFY(font.pointSizeF() >= 6.0);
        const QRect area = skin::toQRect(mb::messageLabel);
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        painter.setFont(font);
        // The 1000-pixel height leaves the measure unbounded, so the result is the height the text
        // needs at the area's width. It uses the same option the box draws with.
        const QRectF needed = painter.boundingRect(QRectF(0, 0, area.width(), 1000), box.text(),
                                                   skin::SkinnedMessageBox::messageOption());
        QVERIFY2(needed.height() <= area.height(), qPrintable(QString::number(needed.height())));
    }

    // Names too long even for the smallest font: the path is shortened in its middle, never the
    // question at the end, which always shows whole; the whole message is in the tooltip.
    void theQuestionIsNeverCutOff() {
        GuiFixture fixture;
        skin::SkinnedMessageBox box(fixture.skinFolder("~Default"));
        // The path uses 70 c's and 120 f's, too long for any allowed font.
        const QString path = "/" + QString(70, 'c') + "/Album/" + QString(120, 'f') + ".htm";
        box.setText("Your photo album has been created:\n" + path +
                    "\n\n12 pictures failed. 3 movies play only outside a browser; the options can make "
                    "copies.\n\nWould you like to view it now?");
        const QString shown = box.shownText();
        QVERIFY2(shown.endsWith("\n\nWould you like to view it now?"), qPrintable(shown));
        // value(1) gives an empty string when there is no second line, so the check below fails
        // instead of indexing out of range.
        const QString shownPath = shown.split('\n').value(1);
        QVERIFY2(
            shownPath.startsWith("/ccc") && shownPath.endsWith("ff.htm") && shownPath.contains(QChar(0x2026)),
            qPrintable(shownPath));
        QCOMPARE(box.toolTip(), box.text());
        const QRect area = skin::toQRect(mb::messageLabel);
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        painter.setFont(box.messageFont());
        // The shortened shownText is measured, not the full text, because only it must fit the
        // area.
        const QRectF needed = painter.boundingRect(QRectF(0, 0, area.width(), 1000), shown,
                                                   skin::SkinnedMessageBox::messageOption());
        QVERIFY2(needed.height() <= area.height(), qPrintable(QString::number(needed.height())));
    }

    void dragByTheBackgroundMovesTheBox() {
        GuiFixture fixture;
        skin::SkinnedMessageBox box(fixture.skinFolder("~Default"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint start = box.pos();
        // The press at (100, 60) falls on the background, not a button. Moving to (130, 50) with
        // the left button held must move the box by the pointer's delta, (30, -10).
        test::sendMouse(QEvent::MouseButtonPress, &box, QPoint(100, 60), Qt::LeftButton, Qt::LeftButton,
                        &box);
        test::sendMouse(QEvent::MouseMove, &box, QPoint(130, 50), Qt::NoButton, Qt::LeftButton, &box);
        QCOMPARE(box.pos(), start + QPoint(30, -10));
    }

    void askReturnsTheAnswerOrNotShownWithoutTheSkin() {
        GuiFixture fixture;
        // ask runs its own modal loop and returns only once the box is answered. The click is
        // therefore queued beforehand, and the zero-delay timer fires inside that loop.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<skin::SkinnedMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->text(), kQuestion);
            QTest::mouseClick(picture(*box, 1), Qt::LeftButton);
        });
        // Clicking No, picture 1, makes ask return AnswerNo.
        QCOMPARE(skin::SkinnedMessageBox::ask(nullptr, fixture.skinFolder("~Default"), kQuestion),
                 int(skin::AnswerNo));

        // With msgfrm.bmp removed the Second skin cannot load. No answering click is queued for
        // this call, and ask returns AnswerNotShown.
        QVERIFY(QFile::remove(fixture.skinFolder("Second") + "msgfrm.bmp"));
        QCOMPARE(skin::SkinnedMessageBox::ask(nullptr, fixture.skinFolder("Second"), kQuestion),
                 int(skin::AnswerNotShown));
    }
};

QTEST_MAIN(SkinnedMessageBoxTest)
#include "skinned_message_box_test.moc"
