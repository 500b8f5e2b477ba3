#include "shell/preview.h"

#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

namespace quillaby::shell {

QRectF fitPreview(QSizeF photo, QSizeF workspace) {
    const double sw = photo.width(), sh = photo.height();
    const double ww = workspace.width(), wh = workspace.height();
    if (sw / sh > ww / wh) {
        const double dh = ww * (sh / sw);
        return QRectF(0, (wh - dh) / 2, ww, dh);
    }
    const double dw = wh * (sw / sh);
    return QRectF((ww - dw) / 2 - 1, 0, dw, wh);
}

Preview::Preview(QWidget* parent)
    : QWidget(parent), m_generation(std::make_shared<std::atomic<int>>(0)),
      m_pool(std::make_unique<QThreadPool>()) {
    setObjectName("picWorkspace");
    // One decode at a time; a newer selection makes queued ones return at once.
    m_pool->setMaxThreadCount(1);
}

Preview::~Preview() {
    ++*m_generation;
    m_pool->waitForDone();
}

void Preview::setBackdrop(const QImage& backdrop) {
    m_backdrop = backdrop;
    clear();
}

void Preview::clear() {
    ++*m_generation;
    m_photo = QImage();
    update();
}

bool Preview::showPhoto(const QString& path) {
    QImageReader header(path);
    QSize size = header.size();
    if (!size.isValid() || size.isEmpty()) return false;
    // Shown upright, as the thumbnails are: a photo turned by its EXIF orientation swaps sides.
    const bool turned = header.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (turned) size.transpose();

    const QRectF rect = fitPreview(QSizeF(size), QSizeF(this->size()));
    // Decode at the drawn size rounded up, at least one pixel a side, and let the painter
    // place it at the fractional position. The reader scales before it turns the picture.
    QSize drawSize(std::max(1, static_cast<int>(std::ceil(rect.width()))),
                   std::max(1, static_cast<int>(std::ceil(rect.height()))));
    const QSize decodeSize = turned ? drawSize.transposed() : drawSize;

    const int generation = ++*m_generation;
    auto latest = m_generation;
    QPointer<Preview> self(this);
    m_pool->start([self, latest, generation, path, decodeSize, drawSize, rect] {
        if (*latest != generation) return;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        reader.setScaledSize(decodeSize);
        QImage image = reader.read();
        if (*latest != generation) return;
        if (!image.isNull() && image.size() != drawSize)
            image = image.scaled(drawSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QMetaObject::invokeMethod(
            self, [self, generation, path, image, rect] {
                if (self) self->decoded(generation, path, image, rect);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void Preview::decoded(int generation, const QString& path, const QImage& image, QRectF rect) {
    if (generation != *m_generation || image.isNull()) return;
    m_photo = image;
    m_rect = rect;
    update();
    Q_EMIT shown(path);
}

void Preview::waitForDecode() {
    m_pool->waitForDone();
    QCoreApplication::sendPostedEvents(this);
}

void Preview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_backdrop);
    if (m_photo.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_rect, m_photo);
}

}  // namespace quillaby::shell
