/*
 * Builds a throwaway application folder for GUI tests. The constructor writes the "~Default" album
 * style and two skins, whose bitmaps come from the static image makers. Each bitmap starts from
 * pattern() with a seed offset, and the sheets get colour samples at the points named by the skin
 * geometry. The free helpers drive and inspect a real window: sendMouse and hover deliver
 * synthetic pointer events, grabImage captures a widget, and samePixels compares captures.
 */
#include "tests/support/gui_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include "skin/skin_geometry.h"
#include "skin/skin_image.h"

namespace quillaby::test {

namespace mw = skin::main_window;
namespace od = skin::options_dialog;
namespace pw = skin::progress_window;
namespace mb = skin::message_box;

const SkinColours GuiFixture::kDefaultColours{QColor(250, 250, 240), QColor(20, 30, 40),
                                              QColor(255, 255, 255)};
const SkinColours GuiFixture::kSecondColours{QColor(30, 40, 60), QColor(230, 220, 120), QColor(255, 200, 0)};
const BarColours GuiFixture::kDefaultBar{QColor(255, 255, 255), QColor(0, 0, 160), QColor(200, 0, 0),
                                         QColor(255, 255, 0), QColor(0, 110, 0)};
// The same bars as the default skin, other text colours only.
const BarColours GuiFixture::kSecondBar{QColor(255, 255, 255), QColor(0, 0, 160), QColor(0, 150, 0),
                                        QColor(255, 120, 200), QColor(150, 0, 150)};

namespace {

// Each channel mixes x, y and seed, masked to 0..255, so neighbouring pixels and different seeds
// differ; seed 1 at (0, 0) gives red 50, green 90, blue 13.
QImage pattern(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 31 + y * 17 + seed * 50) & 255, ((x * 7) ^ (y * 11 + seed * 90)) & 255,
                                (x * y + seed * 13) & 255));
    return image;
}

}  // namespace

// The HTML folder is made before the style is written into it. "Second" states its size only
// because its bar colours follow that argument.
GuiFixture::GuiFixture() {
    QDir().mkpath(appFolder() + "/HTML");
    writeStyle(appFolder() + "/HTML", "~Default");
    writeSkin("~Default", 1, kDefaultColours);
    writeSkin("Second", 2, kSecondColours, {457, 409}, kSecondBar);
}

QString GuiFixture::photos(const QString& relative) const {
    // An empty relative path gives the photos folder itself, with no trailing slash.
    return relative.isEmpty() ? root() + "/photos" : root() + "/photos/" + relative;
}

QImage GuiFixture::background(int seed, QSize size) { return pattern(size, seed); }

QImage GuiFixture::sheet(int seed, const SkinColours& colours) {
    // The samples are set after the pattern, so they replace what the pattern put at those points.
    QImage image = pattern(QSize(mw::sheetMinSize.w, mw::sheetMinSize.h), seed + 100);
    image.setPixel(mw::fieldBackSample.x, mw::fieldBackSample.y, colours.back.rgb());
    image.setPixel(mw::fieldTextSample.x, mw::fieldTextSample.y, colours.text.rgb());
    image.setPixel(mw::titleTextSample.x, mw::titleTextSample.y, colours.title.rgb());
    return image;
}

QImage GuiFixture::optionsSheet(int seed, const SkinColours& colours) {
    QImage image = pattern(QSize(od::sheetMinSize.w, od::sheetMinSize.h), seed + 200);
    image.setPixel(od::fieldBackSample.x, od::fieldBackSample.y, colours.back.rgb());
    image.setPixel(od::fieldTextSample.x, od::fieldTextSample.y, colours.text.rgb());
    return image;
}

QImage GuiFixture::progressSheet(int seed, const BarColours& colours) {
    QImage image = pattern(QSize(pw::sheetMinSize.w, pw::sheetMinSize.h), seed + 200);
    QPainter painter(&image);
    // The bars go in before the samples, so a sample inside a bar keeps its own colour; the
    // painter is ended before pixels are written directly.
    painter.fillRect(skin::toQRect(pw::emptyBar), colours.emptyBar);
    painter.fillRect(skin::toQRect(pw::fullBar), colours.fullBar);
    painter.end();
    image.setPixel(pw::emptyTextSample.x, pw::emptyTextSample.y, colours.emptyText.rgb());
    image.setPixel(pw::fullTextSample.x, pw::fullTextSample.y, colours.fullText.rgb());
    image.setPixel(pw::statusTextSample.x, pw::statusTextSample.y, colours.status.rgb());
    return image;
}

QImage GuiFixture::messageSheet(int seed, const SkinColours& colours) {
    QImage image = pattern(QSize(mb::sheetMinSize.w, mb::sheetMinSize.h), seed + 300);
    image.setPixel(mb::messageTextSample.x, mb::messageTextSample.y, colours.text.rgb());
    image.setPixel(mb::titleTextSample.x, mb::titleTextSample.y, colours.title.rgb());
    return image;
}

QString GuiFixture::writeSkin(const QString& name, int seed, const SkinColours& colours, QSize backgroundSize,
                              const BarColours& bar) {
    // skinFolder ends in "/", hence the bare file names below. Only the main background takes
    // backgroundSize; the progress and message frames use their window sizes, with seeds offset by
    // 10 and 20.
    const QString folder = skinFolder(name);
    QDir().mkpath(folder);
    background(seed, backgroundSize).save(folder + "mainfrm.bmp");
    sheet(seed, colours).save(folder + "mainbtns.bmp");
    background(seed + 10, QSize(pw::windowSize.w, pw::windowSize.h)).save(folder + "progfrm.bmp");
    progressSheet(seed, bar).save(folder + "progbtns.bmp");
    background(seed + 20, QSize(mb::windowSize.w, mb::windowSize.h)).save(folder + "msgfrm.bmp");
    messageSheet(seed, colours).save(folder + "msgbtns.bmp");
    pattern(QSize(od::windowSize.w, od::windowSize.h), seed + 300).save(folder + "optnfrm.bmp");
    optionsSheet(seed, colours).save(folder + "optnbtns.bmp");
    return folder;
}

void GuiFixture::writeStyle(const QString& folder, const QString& name) {
    // Each placeholder goes on its own line with CRLF line ends, into folder/name.htm.
    QByteArray text;
    for (const char* placeholder :
         {"{INSERT Page Title}", "{INSERT Title}", "{INSERT Description}", "{INSERT First Photo}",
          "{INSERT First Description}", "{INSERT Next Photo}", "{INSERT Last Description in Row}",
          "{INSERT New Row Photo}", "{INSERT Last Description in Table}", "{INSERT Album Information}"})
        text += QByteArray(placeholder) + "\r\n";
    writeFile(folder + "/" + name + ".htm", text);
}

QString GuiFixture::makeFolder(const QString& relative) {
    const QString path = photos(relative);
    QDir().mkpath(path);
    return path;
}

void GuiFixture::writeFile(const QString& path, const QByteArray& bytes) {
    // On a failed open, QVERIFY2 records the failure with the path and returns from this helper
    // only, so the calling test carries on.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

void GuiFixture::writePhoto(const QString& path, QSize size, const QColor& colour) {
    QDir().mkpath(QFileInfo(path).path());
    // A single-colour JPEG at quality 95; a failed save fails the test.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPEG", 95));
}

std::unique_ptr<shell::MainWindow> GuiFixture::openWindow() {
    auto window = std::make_unique<shell::MainWindow>(appFolder().toStdString());
    // The skin is loaded before the window is shown. If the window is never exposed, it is
    // destroyed here and nullptr is returned.
    window->loadSkin();
    window->move(40, 40);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

void useProgramLook() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font("Liberation Sans");
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

bool samePixels(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) return false;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((actual.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff)) return false;
    return true;
}

void sendMouse(QEvent::Type type, QWidget* window, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons held, QWidget* target) {
    // With no target, the child at the point gets the event, or the window when there is none. The
    // position is mapped through global coordinates: point (100, 50) over a child whose top left
    // is at (90, 40) arrives as (10, 10).
    if (!target) target = window->childAt(point);
    if (!target) target = window;
    const QPoint global = window->mapToGlobal(point);
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void hover(QWidget* window, QPoint point) {
    sendMouse(QEvent::MouseMove, window, point, Qt::NoButton, Qt::NoButton);
}

QImage grabImage(QWidget* widget, QRect area) {
    // A null area grabs the whole widget; RGB32 matches the format of the fixture's images.
    const QImage image = widget->grab(area.isNull() ? QRect(QPoint(0, 0), widget->size()) : area).toImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace quillaby::test
