#include "skin/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "skin/command_key.h"
#include "skin/elided_text.h"
#include "skin/owned_window.h"
#include "skin/picture_button.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"

namespace quillaby::skin {

namespace pw = progress_window;

namespace {

const QColor kUncovered(224, 224, 224);
// The running album's name, right-aligned in the title strip the skins paint above the bar.
constexpr SkinRect kAlbumLabel{96, 1, 209, 15};

// Writes the text centred across the layer without rounding its left edge; its top lies
// barTextY below the layer's top. Both layers get the same place, so the glyphs meet at the fill.
void writeBarText(QImage& layer, const QString& text, const QFont& font, const QColor& colour) {
    // A point size on an image means the image's resolution: give it the screen's, so the text
    // has the size the window's own labels have.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int dotsPerMetre = qRound(screen->logicalDotsPerInch() / 0.0254);
        layer.setDotsPerMeterX(dotsPerMetre);
        layer.setDotsPerMeterY(dotsPerMetre);
    }
    const QFontMetricsF metrics(font, &layer);
    const QPointF at((pw::bar.w - metrics.horizontalAdvance(text)) / 2, pw::barTextY + metrics.ascent());
    QPainter painter(&layer);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(at, text);
}

}  // namespace

ProgressWindow::ProgressWindow(const QString& skinFolder, QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmProgress");
    setWindowTitle(QStringLiteral("Progress..."));
    setFixedSize(pw::windowSize.w, pw::windowSize.h);
    placeOnScreen(this, owner, 0.5);
    keepInFrontOf(this, owner);

    m_status = new QLabel(this);
    m_status->setObjectName("Label1");
    m_status->setGeometry(toQRect(pw::statusLabel));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_album = new QLabel(this);
    m_album->setObjectName("Label2");
    m_album->setGeometry(toQRect(kAlbumLabel));
    m_album->setTextFormat(Qt::PlainText);
    m_album->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_cancelButton = new PictureButton(this);
    m_cancelButton->setObjectName("Picture1");
    m_cancelButton->setGeometry(toQRect(pw::cancelButton));
    connect(m_cancelButton, &PictureButton::clicked, this, [this] {
        QCoreApplication::processEvents();
        cancel();
    });

    // Out of sight beyond the right edge yet shown, so its Alt key still presses it.
    m_keyButton = makeCommandKey(QStringLiteral("&C"), QStringLiteral("Command1"), this);
    connect(m_keyButton, &QPushButton::clicked, this, &ProgressWindow::cancel);

    // Each piece as far as it goes: a missing sheet leaves the bar and the button blank.
    m_sheet = loadSkinBitmapFor(skinFolder, QStringLiteral("progbtns.bmp"), devicePixelRatioF());
    if (m_sheet.isNull()) return;
    m_background = loadSkinBitmapFor(skinFolder, QStringLiteral("progfrm.bmp"), devicePixelRatioF()).drawn;
    if (m_background.isNull()) return;
    m_cancelButton->setPieces(m_sheet.drawn, pw::cancelRest, pw::cancelPressed);
    setTextColour(m_status, samplePixel(m_sheet.plain, pw::statusTextSample));
    // No sample names a colour for the title strip: light on a dark strip, dark on a light one.
    const QImage& strip = m_background;
    const qreal ratio = strip.devicePixelRatio();
    const QPoint middle = (QPointF(toQRect(kAlbumLabel).center()) * ratio).toPoint();
    const bool dark = strip.rect().contains(middle) && strip.pixelColor(middle).lightness() < 128;
    setTextColour(m_album, dark ? QColor(Qt::white) : QColor(Qt::black));
    m_skinLoaded = true;
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setStatus(const QString& text) { setElidedText(m_status, text); }

QString ProgressWindow::status() const { return wholeText(m_status); }

void ProgressWindow::setAlbumName(const QString& name) { setElidedText(m_album, name); }

QString ProgressWindow::albumName() const { return wholeText(m_album); }

void ProgressWindow::setPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    // Jobs report after every picture; the bar changes only with the number.
    if (percent == m_percent && !m_bar.isNull()) return;
    m_percent = percent;
    if (m_sheet.isNull()) return;
    m_bar = drawBar(m_sheet, m_percent, font());
    repaint(toQRect(pw::bar));
}

int ProgressWindow::fillWidth(int percent) {
    // In whole numbers: 2.95 as a float or a double lands on either side of 147.5 at 50 %.
    return (std::clamp(percent, 0, 100) * pw::bar.w + 50) / 100;
}

QImage ProgressWindow::drawBar(const SkinBitmap& sheet, int percent, const QFont& font) {
    const QString text = QString::number(percent) + QLatin1Char('%');
    QImage empty = cutPiece(sheet.drawn, pw::emptyBar);
    QImage full = cutPiece(sheet.drawn, pw::fullBar);
    writeBarText(empty, text, font, samplePixel(sheet.plain, pw::emptyTextSample));
    writeBarText(full, text, font, samplePixel(sheet.plain, pw::fullTextSample));
    const int filled = fillWidth(percent);
    if (filled > 0) {
        const qreal ratio = full.devicePixelRatio();
        QPainter painter(&empty);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, filled, pw::bar.h), full,
                          QRectF(0, 0, filled * ratio, pw::bar.h * ratio));
    }
    return empty;
}

void ProgressWindow::cancel() {
    m_cancelRequested = true;
    QCoreApplication::processEvents();
    hide();
    Q_EMIT cancelled();
}

void ProgressWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kUncovered);
    painter.drawImage(QPoint(0, 0), m_background);
    if (!m_bar.isNull()) painter.drawImage(QPoint(pw::bar.x, pw::bar.y), m_bar);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // The keyboard button is the window's default and its cancel button at once.
            m_keyButton->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void ProgressWindow::finish() {
    m_finished = true;
    close();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // Qt delivers the window manager's close exactly like close() from code, so only finish()
    // marks the job's end; every other close stops the job.
    if (!m_finished && !m_cancelRequested) cancel();
    event->accept();
}

}  // namespace quillaby::skin
