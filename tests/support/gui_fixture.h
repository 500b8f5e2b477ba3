#pragma once
// A private application folder for GUI tests: the default album style, and skins drawn here with
// a pattern of their own in every pixel, so a piece cut from the wrong place cannot pass as the
// right one. Photos and folders are made in the same temporary folder.

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QString>
#include <memory>

#include "shell/main_window.h"
#include "tests/support/temp_folder.h"

namespace quillaby::test {

struct SkinColours {
    QColor back;
    QColor text;
    QColor title;
};

// The progress sheet's bars are plain colours, so a test can tell the glyphs from the bar.
struct BarColours {
    QColor emptyBar;
    QColor fullBar;
    QColor emptyText;
    QColor fullText;
    QColor status;
};

class GuiFixture {
public:
    GuiFixture();

    QString appFolder() const { return root() + "/app"; }
    // A path inside the fixture's photo area (created on demand by the writers).
    QString photos(const QString& relative = {}) const;
    QString skinFolder(const QString& name) const { return appFolder() + "/Skins/" + name + "/"; }

    // The pictures of a skin; the pattern depends on seed.
    static QImage background(int seed, QSize size = {457, 409});
    static QImage sheet(int seed, const SkinColours& colours);
    // progbtns.bmp: patterned, with plain bars and the colour samples.
    static QImage progressSheet(int seed, const BarColours& colours);
    // msgbtns.bmp: patterned; message text in colours.text, title in colours.title.
    static QImage messageSheet(int seed, const SkinColours& colours);

    // The options dialog's sheet, with the colours as its field samples.
    static QImage optionsSheet(int seed, const SkinColours& colours);

    // Writes every bitmap of a skin, each with a pattern of its own (the progress window's and
    // the message box's sheets with their colour samples); returns its folder.
    QString writeSkin(const QString& name, int seed, const SkinColours& colours,
                      QSize backgroundSize = {457, 409}, const BarColours& bar = kDefaultBar);
    void writeStyle(const QString& folder, const QString& name);
    QString makeFolder(const QString& relative);
    void writeFile(const QString& path, const QByteArray& bytes);
    void writePhoto(const QString& path, QSize size, const QColor& colour);

    // A window on the fixture's application folder with the default skin loaded, shown.
    std::unique_ptr<shell::MainWindow> openWindow();

    static const SkinColours kDefaultColours;
    static const SkinColours kSecondColours;
    static const BarColours kDefaultBar;
    static const BarColours kSecondBar;

private:
    // The shared temporary folder, which removes names that are not UTF-8 as well.
    QString root() const { return QString::fromStdString(m_temp.path()); }

    TempFolder m_temp;
};

// Sets the style and font the program uses; call once per test program.
void useProgramLook();

// True when every pixel of `actual` equals the matching pixel of `expected`.
bool samePixels(const QImage& actual, const QImage& expected);

// Moves the pointer, no button held, to `point` of the window: the widget there gets the move.
void hover(QWidget* window, QPoint point);
// Sends a mouse event at `point` of the window, global position included, to the widget there
// (or to `target` when given).
void sendMouse(QEvent::Type type, QWidget* window, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons held, QWidget* target = nullptr);

// Grabs a widget as an image at its own size.
QImage grabImage(QWidget* widget, QRect area = {});

}  // namespace quillaby::test
