#pragma once
// The preview area: the selected photo fitted into a fixed box over the skin's background. The
// photo is decoded on a worker thread at the size it is drawn in device pixels (JPEG shrink-on-load), so
// moving through a folder of large photos stays quick; a newer selection drops an older decode. With no photo
// to show (none selected, or one that cannot be read) a faint "no picture" mark is drawn in the middle of the
// backdrop; a photo, however narrow, never shares the area with it.

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

class QPainter;
class QThreadPool;

namespace quillaby::shell {

// Where a photo of the given size is drawn in the workspace: fitted with its aspect ratio kept,
// enlarged when smaller. A wide photo is centred vertically; a tall one horizontally, one pixel
// left of the middle. Fractions are kept.
QRectF fitPreview(QSizeF photo, QSizeF workspace);

class Preview : public QWidget {
    Q_OBJECT
public:
    explicit Preview(QWidget* parent = nullptr);
    ~Preview() override;

    // The part of the window's background that lies under the preview; wipes the photo.
    void setBackdrop(const QImage& backdrop);
    // Wipes the photo and shows the empty backdrop with its mark; a decode still running is dropped.
    void clear();

    // Starts showing the photo at path (the file system's bytes). False when its header cannot
    // be read. Otherwise the photo appears when decoded. A file that cannot be read either way
    // leaves the empty backdrop and reports kUnreadable (status); the next photo shown reports
    // "Ready" in its place.
    bool showPhoto(const std::string& path);
    bool showPhoto(const QString& path);

    // What is drawn now (for tests): the photo's place, empty when none is shown, and its picture
    // in device pixels.
    QRectF photoRect() const { return m_photo.isNull() ? QRectF() : m_rect; }
    const QImage& photo() const { return m_photo; }
    // Whether the "no picture" mark is drawn, and the part of the area it may cover.
    bool showsMark() const { return m_photo.isNull() && m_emptyMark; }
    QRect markArea() const;

    static const QString kUnreadable;
    // Blocks until the last decode started has been shown or dropped.
    void waitForDecode();

Q_SIGNALS:
    // The photo at path is on screen.
    void shown(const QString& path);
    // A short text for the status line.
    void status(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decoded(int generation, const QString& path, const QImage& image, QRectF rect);
    void showUnreadable();
    void drawMark(QPainter& painter) const;

    QImage m_backdrop;
    QImage m_photo;
    QRectF m_rect;
    // Off while a photo is on its way, so a folder change does not flash the mark.
    bool m_emptyMark = true;
    // The status line says a picture cannot be read; a photo shown next takes that back.
    bool m_toldUnreadable = false;
    std::shared_ptr<std::atomic<int>> m_generation;
    std::unique_ptr<QThreadPool> m_pool;
};

}  // namespace quillaby::shell
