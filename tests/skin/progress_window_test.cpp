// The progress window: the bar's pixels with the glyphs changing colour at the fill's edge, the
// colours following the skin, and every way to cancel.

#include "skin/progress_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "skin/picture_button.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace pw = skin::progress_window;
using test::BarColours;
using test::GuiFixture;

namespace {

// Euclidean distance in RGB, with alpha ignored; black to white is about 441.7.
double distance(QColor a, QColor b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// How far `pixel` lies from the blends of `back` and `text`: anti-aliased glyph pixels lie on
// the line between the two colours.
double offBlend(QColor pixel, QColor back, QColor text) {
    // Projects the pixel onto the segment from `back` to `text`. `along` is the clamped fraction,
    // so a pixel beyond either end is measured to that end. For example, with back (0,0,0), text
    // (200,0,0) and pixel (100,30,0), along is 0.5 and the result is 30.
    const double d[3] = {double(text.red() - back.red()), double(text.green() - back.green()),
                         double(text.blue() - back.blue())};
    const double p[3] = {double(pixel.red() - back.red()), double(pixel.green() - back.green()),
                         double(pixel.blue() - back.blue())};
    const double along = std::clamp(
        (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.0, 1.0);
    return std::hypot(p[0] - along * d[0], p[1] - along * d[1], p[2] - along * d[2]);
}

// minX starts huge and maxX at -1, so the first glyph pixel sets both. maxX stays -1 when no glyph
// pixel is found, which the test rejects.
struct GlyphCount {
    bool coloursRight = true;
    int leftOfEdge = 0;
    int rightOfEdge = 0;
    int minX = 1 << 30;
    int maxX = -1;
};

// Checks every pixel of the bar: left of `edge` the full bar with text in the full colour, from
// `edge` on the empty bar with text in the empty colour. Returns where glyph pixels were found.
GlyphCount checkBar(const QImage& bar, int edge, const BarColours& colours) {
    GlyphCount count;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) {
            // `edge` is the first column of the empty part, so an edge of 0 means an all-empty
            // bar.
            const bool filled = x < edge;
            const QColor back = filled ? colours.fullBar : colours.emptyBar;
            const QColor text = filled ? colours.fullText : colours.emptyText;
            const QColor other = filled ? colours.emptyText : colours.fullText;
            const QColor pixel = bar.pixelColor(x, y);
            // Pixels within 60 of the bar colour count as background, not glyph.
            if (distance(pixel, back) < 60) continue;  // bar, or the faint rim of a glyph
            const QByteArray where = QByteArray::number(x) + "," + QByteArray::number(y);
            // A glyph pixel fails if it lies more than 25 off the blend line for its side, or
            // closer to the blend with the other side's text colour. That catches text drawn in
            // the wrong state's colour. The check stops at the first failure, so the counts are
            // then partial.
            if (offBlend(pixel, back, text) > 25 ||
                offBlend(pixel, back, text) > offBlend(pixel, back, other)) {
                qWarning("glyph pixel %s has %s", where.constData(), qPrintable(pixel.name()));
                count.coloursRight = false;
                return count;
            }
            (filled ? count.leftOfEdge : count.rightOfEdge) += 1;
            count.minX = std::min(count.minX, x);
            count.maxX = std::max(count.maxX, x);
        }
    return count;
}

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void barShowsTheFillAndTheTextInItsColours_data() {
        QTest::addColumn<QString>("skinName");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("edge");  // first column of the empty bar
        // The edge follows from the 295-pixel bar: 50 % gives 147.5, rounded up to 148, and 33 %
        // gives 97.35, rounded to 97.
        QTest::newRow("0 %") << "~Default" << 0 << 0;
        QTest::newRow("50 %: 147.5 pixels round up") << "~Default" << 50 << 148;
        QTest::newRow("100 %") << "~Default" << 100 << 295;
        QTest::newRow("33 %: 97.35 pixels") << "~Default" << 33 << 97;
        QTest::newRow("50 %, other text colours") << "Second" << 50 << 148;
    }
    void barShowsTheFillAndTheTextInItsColours() {
        QFETCH(QString, skinName);
        QFETCH(int, percent);
        QFETCH(int, edge);
        GuiFixture fixture;
        // The "Second" skin is drawn with other bar and text colours than the default one.
        const BarColours& colours = skinName == "Second" ? GuiFixture::kSecondBar : GuiFixture::kDefaultBar;
        skin::ProgressWindow window(fixture.skinFolder(skinName));
        QVERIFY(window.skinLoaded());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setPercent(percent);

        const GlyphCount glyphs = checkBar(test::grabImage(&window, skin::toQRect(pw::bar)), edge, colours);
        QVERIFY(glyphs.coloursRight);
        QVERIFY(glyphs.maxX >= 0);
        // Centred: as much room on either side, give or take the glyphs' own side bearings.
        QVERIFY2(std::abs(glyphs.minX - (pw::bar.w - 1 - glyphs.maxX)) <= 3,
                 qPrintable(QString("%1..%2").arg(glyphs.minX).arg(glyphs.maxX)));
        // Only at 50 % does the edge at 148 fall inside the text, so only then must both colours
        // appear.
        if (percent == 50) {
            // The edge runs through the text: both colours show.
            QVERIFY(glyphs.leftOfEdge > 10);
            QVERIFY(glyphs.rightOfEdge > 10);
        }
    }

    void statusLineTakesTheSkinsColour_data() {
        QTest::addColumn<QString>("skinName");
        QTest::newRow("default") << "~Default";
        QTest::newRow("second") << "Second";
    }
    void statusLineTakesTheSkinsColour() {
        QFETCH(QString, skinName);
        GuiFixture fixture;
        const BarColours& colours = skinName == "Second" ? GuiFixture::kSecondBar : GuiFixture::kDefaultBar;
        skin::ProgressWindow window(fixture.skinFolder(skinName));
        window.setStatus("Creating Thumbnails...");
        auto* label = window.findChild<QLabel*>("Label1");
        QCOMPARE(label->palette().color(QPalette::WindowText), colours.status);
        QCOMPARE(label->geometry(), skin::toQRect(pw::statusLabel));
        QCOMPARE(window.status(), QString("Creating Thumbnails..."));
    }

    void windowIsCentredAndKeepsItsBackground() {
        GuiFixture fixture;
        skin::ProgressWindow window(fixture.skinFolder("~Default"));
        const QRect screen = window.screen()->geometry();
        // The window is centred before it is shown, using integer division of the screen size less
        // its 313 by 89 size.
        QCOMPARE(window.pos(), QPoint((screen.width() - 313) / 2, (screen.height() - 89) / 2));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Seed 11 draws the fixture's background image at the window's size.
        const QImage background = GuiFixture::background(11, QSize(pw::windowSize.w, pw::windowSize.h));
        // Before the first percentage the bar's place shows the background.
        QVERIFY(
            test::samePixels(test::grabImage(&window, QRect(0, 0, 224, 56)), background.copy(0, 0, 224, 56)));
    }

    void cancelClosesTheWindowAndSetsTheFlag_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("click") << "click";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Return") << "return";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Alt+C") << "alt+c";
        QTest::newRow("window manager close") << "close";
    }
    void cancelClosesTheWindowAndSetsTheFlag() {
        QFETCH(QString, way);
        GuiFixture fixture;
        // A shown owner that is then disabled reproduces a job's starting window; the progress
        // window is its child.
        QWidget owner;
        owner.show();
        skin::ProgressWindow window(fixture.skinFolder("~Default"), &owner);
        QSignalSpy cancelled(&window, &skin::ProgressWindow::cancelled);
        // The job's starter disables its window; the progress window must stay usable.
        owner.setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.isEnabled());
        QVERIFY(!window.cancelRequested());

        if (way == "click")
            QTest::mouseClick(window.findChild<skin::PictureButton*>("Picture1"), Qt::LeftButton);
        if (way == "enter") QTest::keyClick(&window, Qt::Key_Enter);
        if (way == "return") QTest::keyClick(&window, Qt::Key_Return);
        if (way == "esc") QTest::keyClick(&window, Qt::Key_Escape);
        if (way == "alt+c") QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        // As the window manager closes it: through the platform window.
        if (way == "close") window.windowHandle()->close();
        // A click or key may emit cancelled at once, while the platform close may arrive through
        // the event loop, so the test waits only when nothing is counted yet. It then requires
        // exactly one emission.
        QVERIFY(cancelled.count() == 1 || cancelled.wait());
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(window.cancelRequested());
        QVERIFY(!window.isVisible());
    }

    void finishingIsNoCancel() {
        GuiFixture fixture;
        skin::ProgressWindow window(fixture.skinFolder("~Default"));
        QSignalSpy cancelled(&window, &skin::ProgressWindow::cancelled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // finish hides the window without counting as a cancel.
        window.finish();
        QVERIFY(!window.isVisible());
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(!window.cancelRequested());
    }

    void cancelReleasedElsewhereOnlyRestoresTheButton() {
        GuiFixture fixture;
        skin::ProgressWindow window(fixture.skinFolder("~Default"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy cancelled(&window, &skin::ProgressWindow::cancelled);
        auto* cancel = window.findChild<skin::PictureButton*>("Picture1");
        // The rest and pressed faces of the cancel button are cut from the progress sheet for the
        // default colours.
        const QImage sheet = GuiFixture::progressSheet(1, GuiFixture::kDefaultBar);
        QVERIFY(test::samePixels(cancel->face(), sheet.copy(skin::toQRect(pw::cancelRest))));

        QTest::mousePress(cancel, Qt::LeftButton);
        QVERIFY(test::samePixels(cancel->face(), sheet.copy(skin::toQRect(pw::cancelPressed))));
        // The release at (-40, 10) lies left of the button, so the face returns to rest and no
        // cancel follows.
        QTest::mouseRelease(cancel, Qt::LeftButton, {}, QPoint(-40, 10));
        QVERIFY(test::samePixels(cancel->face(), sheet.copy(skin::toQRect(pw::cancelRest))));
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(!window.cancelRequested());
        QVERIFY(window.isVisible());
    }

    void missingSheetLeavesTheWindowUsable() {
        GuiFixture fixture;
        // Without progbtns.bmp the skin does not load, yet the percentage, the status and Esc
        // still work.
        QVERIFY(QFile::remove(fixture.skinFolder("~Default") + "progbtns.bmp"));
        skin::ProgressWindow window(fixture.skinFolder("~Default"));
        QVERIFY(!window.skinLoaded());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setPercent(40);
        window.setStatus("Compiling Album... initialising...");
        QCOMPARE(window.percent(), 40);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.cancelRequested());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
