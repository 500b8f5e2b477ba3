// The preview: where a photo is fitted, what is drawn, what an unreadable file leaves, and the
// "no picture" mark of the empty area.

#include "shell/preview.h"

#include <QBuffer>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "shell/folder_browser.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

namespace {

// Compares two rects field by field within 0.005, because the expected values in the data rows are
// rounded to four decimals (for example 201.3333 for 151 × 4/3).
bool near(const QRectF& a, const QRectF& b) {
    const double e = 0.005;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e &&
           std::abs(a.width() - b.width()) < e && std::abs(a.height() - b.height()) < e;
}

// The JPEG with an EXIF block holding only its orientation, right after the start marker.
QByteArray withOrientation(const QByteArray& jpeg, char orientation) {
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8)             // little-endian, first IFD at 8
                            + QByteArray("\x01\0", 2)                    // one entry
                            + QByteArray("\x12\x01\x03\0\x01\0\0\0", 8)  // Orientation, SHORT, count 1
                            + QByteArray(1, orientation) + QByteArray(3, '\0') + QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The JPEG segment length counts its own two length bytes plus the payload but not the marker,
    // and is written high byte first: a 32-byte payload gives 34, written as 0 then 34.
    const int length = static_cast<int>(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    // The new segment goes between the first two bytes of the encoded image and the rest, so the
    // reader finds it before any other segment.
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// Encodes a solid green image in the given format and returns the bytes. The save result is not
// checked here, so the rows that use it rely on the format being writable.
QByteArray encoded(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Every pixel outside `inside` is the backdrop's.
bool sameOutside(const QImage& shot, const QImage& backdrop, const QRect& inside) {
    // A size mismatch fails at once, so an empty or wrongly sized grab never counts as matching
    // the backdrop.
    if (shot.size() != backdrop.size()) return false;
    // The alpha byte is masked off so a grab and a backdrop that differ only in alpha still
    // compare equal.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!inside.contains(x, y) && (shot.pixel(x, y) & 0xffffff) != (backdrop.pixel(x, y) & 0xffffff))
                return false;
    return true;
}

int rowOf(QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    // Gives -1 when no item has exactly that text.
    return found.isEmpty() ? -1 : list->row(found.first());
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void fitsIntoTheWorkspace_data() {
        QTest::addColumn<QSizeF>("photo");
        QTest::addColumn<QRectF>("drawn");
        // Each expected rect keeps the photo's aspect ratio: 640 × 480 bound by height 151 gives
        // width 151 × 4/3 = 201.33, and 1000 × 500 bound by width 210 gives height 105.
        QTest::newRow("landscape 4:3") << QSizeF(640, 480) << QRectF(3.3333, 0, 201.3333, 151);
        QTest::newRow("wide") << QSizeF(1000, 500) << QRectF(0, 23, 210, 105);
        // A photo smaller than the area is enlarged to fill it, not drawn at its own 100 pixels.
        QTest::newRow("small square, enlarged") << QSizeF(100, 100) << QRectF(28.5, 0, 151, 151);
        QTest::newRow("portrait") << QSizeF(480, 640) << QRectF(47.375, 0, 113.25, 151);
        // The extreme ratio checks that a photo is not rounded away to zero height: 210 / 60000 =
        // 0.0035.
        QTest::newRow("one pixel high") << QSizeF(60000, 1) << QRectF(0, 75.4982, 210, 0.0035);
    }
    void fitsIntoTheWorkspace() {
        QFETCH(QSizeF, photo);
        QFETCH(QRectF, drawn);
        const QRectF got = shell::fitPreview(photo, QSizeF(mw::previewArea.w, mw::previewArea.h));
        QVERIFY2(
            near(got, drawn),
            qPrintable(QString("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    void selectedPhotoIsShownAndBecomesTheIndexSource() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        fixture.writePhoto(folder + "/a.jpg", QSize(640, 480), Qt::red);
        fixture.writePhoto(folder + "/b.jpg", QSize(480, 640), Qt::blue);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        auto& preview = window->preview();
        // Opening a folder shows its first photo without any selection by the test, so after the
        // decode a.jpg is already the index image's source.
        preview.waitForDecode();
        QCOMPARE(window->session().indexImageSource, std::string("a.jpg"));

        QListWidget* list = window->folderBrowser().photoList();
        list->setCurrentRow(rowOf(list, "b.jpg"));
        preview.waitForDecode();
        QCOMPARE(window->session().indexImageSource, std::string("b.jpg"));
        // The portrait photo gets the same rect as the 480 × 640 data row of the fit test.
        QVERIFY(near(preview.photoRect(), QRectF(47.375, 0, 113.25, 151)));

        const QImage shot = test::grabImage(&preview);
        // The point is in the middle of the area, inside the portrait rect, so it must be the blue
        // of b.jpg.
        const QColor middle = shot.pixelColor(105, 75);
        QVERIFY(middle.blue() > 200 && middle.red() < 50);
        // Left of the photo the skin's background shows; the earlier photo is gone.
        const QImage backdrop = GuiFixture::background(1).copy(skin::toQRect(mw::previewArea));
        // The point x = 20 lies left of the portrait rect, which starts at 47.375. Only the skin's
        // background may show there, not red left over from the wider a.jpg.
        QCOMPARE(shot.pixelColor(20, 75), backdrop.pixelColor(20, 75));
    }

    // Run also at twice the size (gui_preview_2x): the photo is decoded at the screen's pixels, so
    // one-pixel stripes of a photo twice the area's size stay stripes instead of a grey smear.
    void photoIsDecodedAtTheScreensPixels() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Stripes");
        // The stripes alternate black and white in every column, and the image is twice the area's
        // size in both directions.
        QImage stripes(2 * mw::previewArea.w, 2 * mw::previewArea.h, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(stripes.save(&buffer, "PNG"));
        fixture.writeFile(folder + "/stripes.png", png);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        auto& preview = window->preview();
        preview.waitForDecode();
        const qreal ratio = preview.devicePixelRatioF();
        // The exact ratio is checked only when the run scales the screen by 2. Otherwise the test
        // takes whatever ratio the screen has.
        if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2) QCOMPARE(ratio, 2.0);
        const QImage& photo = preview.photo();
        const QRectF rect = preview.photoRect();
        QCOMPARE(photo.devicePixelRatio(), ratio);
        // The decoded image must hold exactly the device pixels the rect covers, rounded up, so it
        // is drawn without a further scale.
        QCOMPARE(photo.size(),
                 QSize(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio))));
        if (ratio == 2) {
            const int y = photo.height() / 2;
            // Neighbouring columns of a 2x decode must still differ by more than 200 of 255 in
            // grey. A photo decoded at one pixel per point and then scaled up would blend them.
            const int contrast = std::abs(qGray(photo.pixel(100, y)) - qGray(photo.pixel(101, y)));
            QVERIFY2(contrast > 200, qPrintable(QString::number(contrast)));
        }
    }

    void turnedPhotoIsShownUpright() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Turned");
        // Stored 640 x 480, marked by its EXIF orientation to be turned a quarter: a portrait.
        QImage stored(640, 480, QImage::Format_RGB32);
        stored.fill(Qt::green);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(stored.save(&buffer, "JPEG"));
        // The bytes stay a 640 × 480 JPEG; only the inserted orientation segment differs from a
        // plain photo.
        fixture.writeFile(folder + "/turned.jpg", withOrientation(jpeg, 6));
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        window->preview().waitForDecode();
        // The rect is the portrait one (the 480 × 640 row of the fit test), so the turn was
        // applied before fitting.
        QVERIFY(near(window->preview().photoRect(), QRectF(47.375, 0, 113.25, 151)));
    }

    void phonePhotoIsShownAsTheAlbumShowsIt() {
        // A HEIC turned a quarter by its own transform: Qt cannot read it, the album's decoder can.
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Phone");
        QFile source(QStringLiteral(QUILLABY_TEST_DATA "/heic-rotated-90.heic"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        fixture.writeFile(folder + "/IMG_0001.HEIC", source.readAll());
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        auto& preview = window->preview();
        preview.waitForDecode();
        QVERIFY(near(preview.photoRect(), QRectF(47.375, 0, 113.25, 151)));
        // Upright: blue top left, red top right, yellow bottom left, green bottom right.
        const QImage shot = test::grabImage(&preview);
        // Both points fall inside the portrait rect, one in its upper left quarter and one in its
        // lower right quarter, so the colours show which way the photo was turned.
        const QColor topLeft = shot.pixelColor(70, 30), bottomRight = shot.pixelColor(140, 120);
        QVERIFY2(topLeft.blue() > 180 && topLeft.red() < 80, qPrintable(topLeft.name()));
        QVERIFY2(bottomRight.green() > 160 && bottomRight.red() < 80, qPrintable(bottomRight.name()));
    }

    void unreadablePhotoLeavesTheEmptyBackdrop_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("not a picture");
        // The header tells the size; the picture data is cut off (the photo reader takes a file by
        // its content, whatever its name says).
        QTest::newRow("cut off") << encoded(QSize(640, 480), "PNG").left(100);
    }
    void unreadablePhotoLeavesTheEmptyBackdrop() {
        QFETCH(QByteArray, bytes);
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Broken");
        // A readable wide photo is shown first, so the later checks prove that the broken file
        // clears a rect that was not empty.
        fixture.writePhoto(folder + "/a.jpg", QSize(1000, 500), Qt::red);
        fixture.writeFile(folder + "/b.jpg", bytes);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        auto& preview = window->preview();
        preview.waitForDecode();
        QVERIFY(!preview.photoRect().isEmpty());
        // A known status is set so the test can see the error message replace it and then go back
        // to it.
        window->setStatus("Ready");

        QListWidget* list = window->folderBrowser().photoList();
        QCOMPARE(window->session().indexImageSource, std::string("a.jpg"));
        list->setCurrentRow(rowOf(list, "b.jpg"));
        preview.waitForDecode();
        QVERIFY(preview.photoRect().isEmpty());
        QVERIFY(preview.showsMark());
        QCOMPARE(window->status(), QString("This picture cannot be read."));
        // Not shown, so not the index image's source either, header or no header.
        QCOMPARE(window->session().indexImageSource, std::string("a.jpg"));
        const QImage backdrop = GuiFixture::background(1).copy(skin::toQRect(mw::previewArea));
        // The mark may change pixels only inside its own area. Everywhere else the grab must equal
        // the plain background, with no trace of a.jpg.
        QVERIFY(sameOutside(test::grabImage(&preview), backdrop, preview.markArea()));

        // A photo shown again takes the message back.
        list->setCurrentRow(rowOf(list, "a.jpg"));
        preview.waitForDecode();
        // Showing a readable photo again puts back the status that was shown before the error.
        QCOMPARE(window->status(), QString("Ready"));
    }

    void narrowPhotoNeverSharesTheAreaWithTheMark_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide strip") << QSize(4000, 100);
        QTest::newRow("tall strip") << QSize(100, 4000);
    }
    void narrowPhotoNeverSharesTheAreaWithTheMark() {
        QFETCH(QSize, size);
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Strips");
        fixture.writePhoto(folder + "/strip.jpg", size, Qt::black);
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& preview = window->preview();
        // Before any folder is opened nothing is selected, so the empty area shows the mark.
        QVERIFY(preview.showsMark());  // nothing selected yet
        QVERIFY(window->folderBrowser().openFolder(folder));
        preview.waitForDecode();
        QVERIFY(!preview.showsMark());
        // Beside the photo only the backdrop shows.
        const QImage backdrop = GuiFixture::background(1).copy(skin::toQRect(mw::previewArea));
        // Only pixels inside the photo's rounded-out rect may differ from the backdrop, so no part
        // of the mark is drawn beside a thin strip.
        QVERIFY(sameOutside(test::grabImage(&preview), backdrop, preview.photoRect().toAlignedRect()));
    }

    void newSkinWipesThePreview() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        fixture.writePhoto(folder + "/a.jpg", QSize(640, 480), Qt::red);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        window->preview().waitForDecode();
        window->session().settings.skinFolder = fixture.skinFolder("Second").toStdString();
        // Loading a skin clears the preview, so afterwards only the mark differs from the second
        // skin's background.
        QVERIFY(window->loadSkin());
        const QImage backdrop = GuiFixture::background(2).copy(skin::toQRect(mw::previewArea));
        QVERIFY(sameOutside(test::grabImage(&window->preview()), backdrop, window->preview().markArea()));
        // Showing the selection again brings the photo back on the new background.
        window->showSelectedPhoto();
        window->preview().waitForDecode();
        // The photo comes back with the rect of the 640 × 480 fit row, so the new skin keeps the
        // same area size here.
        QVERIFY(near(window->preview().photoRect(), QRectF(3.3333, 0, 201.3333, 151)));
    }
};

// The macro supplies main, which creates the application and runs each private slot as a test. The
// moc include that follows is needed because the Q_OBJECT classes are declared in this source
// file.
QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
