#include "shell/preview.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

#include "imaging/image_size.h"
#include "imaging/photo_decoder.h"
#include "shell/file_name_text.h"

namespace quillaby::shell {

namespace {

// The frame of the "no picture" mark, centred in the area.
constexpr QSizeF kMarkFrame(44, 32);

}  // namespace

const QString Preview::kUnreadable = QStringLiteral("This picture cannot be read.");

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
    : QWidget(parent),
      m_generation(std::make_shared<std::atomic<int>>(0)),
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
    m_emptyMark = true;
    update();
}

void Preview::showUnreadable() {
    clear();
    m_toldUnreadable = true;
    Q_EMIT status(kUnreadable);
}

bool Preview::showPhoto(const QString& path) { return showPhoto(pathBytes(path)); }

bool Preview::showPhoto(const std::string& path) {
    // The header tells at once whether the file is a picture at all; the upright size comes
    // with the decode.
    const auto stored = imaging::readImageSize(path);
    if (!stored || stored->width <= 0 || stored->height <= 0) {
        showUnreadable();
        return false;
    }

    const int generation = ++*m_generation;
    if (m_photo.isNull()) m_emptyMark = false;
    update();
    auto latest = m_generation;
    QPointer<Preview> self(this);
    const QString shownPath = readableText(path);
    const QSizeF workspace(size());
    // At the screen's own pixels: a photo drawn at 1x and scaled up would smear its small text.
    const qreal ratio = std::max<qreal>(1, devicePixelRatioF());
    // The album's decoder, so the preview shows what the album shows. Decoded to the workspace's
    // longer side in device pixels, which no fitted photo exceeds, then brought to the drawn size.
    const int longSide =
        std::max(1, static_cast<int>(std::ceil(std::max(workspace.width(), workspace.height()) * ratio)));
    m_pool->start([self, latest, generation, path, shownPath, workspace, longSide, ratio] {
        if (*latest != generation) return;
        const imaging::DecodedPhoto photo = imaging::decodePhoto(path, longSide);
        if (*latest != generation) return;
        QImage image;
        QRectF rect;
        if (photo.ok() && photo.width > 0 && photo.height > 0) {
            const QSizeF upright = photo.fullSize.width > 0 && photo.fullSize.height > 0
                                       ? QSizeF(photo.fullSize.width, photo.fullSize.height)
                                       : QSizeF(photo.width, photo.height);
            rect = fitPreview(upright, workspace);
            // Drawn at the fitted size in device pixels rounded up, at least one pixel a side;
            // the painter places it at the fractional position.
            const QSize drawSize(std::max(1, static_cast<int>(std::ceil(rect.width() * ratio))),
                                 std::max(1, static_cast<int>(std::ceil(rect.height() * ratio))));
            image =
                QImage(photo.rgb.data(), photo.width, photo.height, photo.width * 3, QImage::Format_RGB888)
                    .copy();
            if (image.size() != drawSize)
                image = image.scaled(drawSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image.setDevicePixelRatio(ratio);
        }
        QMetaObject::invokeMethod(
            self,
            [self, generation, shownPath, image, rect] {
                if (self) self->decoded(generation, shownPath, image, rect);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void Preview::decoded(int generation, const QString& path, const QImage& image, QRectF rect) {
    if (generation != *m_generation) return;
    if (image.isNull()) {
        showUnreadable();
        return;
    }
    m_photo = image;
    m_rect = rect;
    update();
    if (m_toldUnreadable) {
        m_toldUnreadable = false;
        Q_EMIT status(QStringLiteral("Ready"));
    }
    Q_EMIT shown(path);
}

void Preview::waitForDecode() {
    m_pool->waitForDone();
    QCoreApplication::sendPostedEvents(this);
}

QRect Preview::markArea() const {
    // The frame with its pen, rounded outwards.
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - kMarkFrame.width() / 2 - 2, centre.y() - kMarkFrame.height() / 2 - 2,
                  kMarkFrame.width() + 4, kMarkFrame.height() + 4)
        .toAlignedRect();
}

void Preview::drawMark(QPainter& painter) const {
    // A frame with hills and a sun, a little darker than the backdrop (lighter on a dark one).
    const QPointF c = QRectF(rect()).center();
    const QColor under =
        m_backdrop.isNull()
            ? palette().color(QPalette::Window)
            : m_backdrop.pixelColor(
                  std::clamp(int(c.x() * m_backdrop.devicePixelRatio()), 0, m_backdrop.width() - 1),
                  std::clamp(int(c.y() * m_backdrop.devicePixelRatio()), 0, m_backdrop.height() - 1));
    const QColor mark = under.lightness() < 80 ? under.lighter(160) : under.darker(112);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(c.x() - kMarkFrame.width() / 2, c.y() - kMarkFrame.height() / 2,
                                   kMarkFrame.width(), kMarkFrame.height()),
                            3, 3);
    QPainterPath hills;
    hills.moveTo(c.x() - 18, c.y() + 12);
    hills.lineTo(c.x() - 6, c.y() - 2);
    hills.lineTo(c.x() + 2, c.y() + 6);
    hills.lineTo(c.x() + 8, c.y() + 1);
    hills.lineTo(c.x() + 18, c.y() + 12);
    painter.drawPath(hills);
    painter.drawEllipse(QPointF(c.x() + 10, c.y() - 7), 3, 3);
    painter.restore();
}

void Preview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_backdrop);
    if (m_photo.isNull()) {
        if (m_emptyMark) drawMark(painter);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_rect, m_photo);
}

}  // namespace quillaby::shell
