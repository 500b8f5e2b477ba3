#pragma once
// The preview area: the selected photo fitted into a fixed box over the skin's background. The
// photo is decoded on a worker thread at the size it is drawn (JPEG shrink-on-load), so moving
// through a folder of large photos stays quick; a newer selection drops an older decode.

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <atomic>
#include <memory>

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
    // Wipes the photo; a decode still running is dropped.
    void clear();

    // Starts showing the photo. False when its header cannot be read: nothing changes then.
    // Otherwise the photo appears when decoded; a file that turns out undecodable leaves the
    // previous photo in place.
    bool showPhoto(const QString& path);

    // What is drawn now (for tests): the photo's place, empty when none is shown.
    QRectF photoRect() const { return m_photo.isNull() ? QRectF() : m_rect; }
    // Blocks until the last decode started has been shown or dropped.
    void waitForDecode();

Q_SIGNALS:
    // The photo at path is on screen.
    void shown(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decoded(int generation, const QString& path, const QImage& image, QRectF rect);

    QImage m_backdrop;
    QImage m_photo;
    QRectF m_rect;
    std::shared_ptr<std::atomic<int>> m_generation;
    std::unique_ptr<QThreadPool> m_pool;
};

}  // namespace quillaby::shell
