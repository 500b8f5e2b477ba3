// The skinned check box: a click on its picture or on its caption area toggles it and shows the
// sheet's image for the new state; a press released elsewhere does not.

#include "skin/skinned_check_box.h"

#include <QSignalSpy>
#include <QTest>

#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace od = skin::options_dialog;
using test::GuiFixture;

// Each test puts the box on a plain widget of the options dialog's size, at the place of its
// second check box.
class SkinnedCheckBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void clickOnPictureOrCaptionToggles_data() {
        QTest::addColumn<bool>("onCaption");
        QTest::newRow("picture") << false;
        QTest::newRow("caption area") << true;
    }
    void clickOnPictureOrCaptionToggles() {
        QFETCH(bool, onCaption);
        const QImage sheet = GuiFixture::optionsSheet(1, GuiFixture::kDefaultColours);
        const QImage unchecked = skin::cutPiece(sheet, od::checkBoxImage[0]);
        const QImage checked = skin::cutPiece(sheet, od::checkBoxImage[1]);
        QWidget window;
        window.setFixedSize(od::windowSize.w, od::windowSize.h);
        // The box is a child of `window`, which deletes it, and its caption area sits to the right
        // of the 13-pixel picture.
        auto* box = new skin::SkinnedCheckBox(od::checkBoxes[1], od::checkCaptions[1], "caption", &window);
        // The two pieces are the unchecked and checked images cut from the sheet.
        box->setPieces(sheet, od::checkBoxImage[0], od::checkBoxImage[1]);
        box->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(box->geometry(), QRect(8, 312, 13, 13));
        QCOMPARE(box->captionArea()->geometry(), QRect(24, 312, 273, 17));
        QVERIFY(test::samePixels(box->face(), checked));

        // The cast is needed because the caption area's type differs from the box's.
        QWidget* target = onCaption ? static_cast<QWidget*>(box->captionArea()) : box;
        QSignalSpy toggled(box, &skin::SkinnedCheckBox::toggled);
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QVERIFY(test::samePixels(box->face(), unchecked));
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QVERIFY(test::samePixels(box->face(), checked));
        QCOMPARE(toggled.count(), 2);

        // Pressed, then released away from it: no click.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        // (5, 60) lies below both the 13-pixel box and the 17-pixel caption area, so the release
        // lands elsewhere.
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 60));
        QVERIFY(box->isChecked());
        QCOMPARE(toggled.count(), 2);
        // Space switches a focused box.
        QCOMPARE(box->focusPolicy(), Qt::TabFocus);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        QCOMPARE(toggled.count(), 3);
    }
};

QTEST_MAIN(SkinnedCheckBoxTest)
#include "skinned_check_box_test.moc"
