#include "skin/skinned_message_box.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextOption>
#include <algorithm>

#include "skin/command_key.h"
#include "skin/owned_window.h"
#include "skin/picture_button.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "skin/window_drag.h"

namespace quillaby::skin {

namespace mb = message_box;

namespace {

const QColor kUncovered(224, 224, 224);
const char* const kApplicationTitle = "Quillaby";

QLabel* transparentLabel(const char* name, SkinRect place, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(toQRect(place));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Presses fall through to the background, which drags the box.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

SkinnedMessageBox::SkinnedMessageBox(const QString& skinFolder, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmMsgBox");
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setFixedSize(mb::windowSize.w, mb::windowSize.h);
    keepInFrontOf(this, owner);

    m_title = transparentLabel("Label2", mb::titleLabel, this);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const char* const pictureNames[2] = {"Picture1_0", "Picture1_1"};
    const char* const keyCaptions[2] = {"&Y", "&N"};
    const char* const keyNames[2] = {"Command1_0", "Command1_1"};
    for (int i = 0; i < 2; ++i) {
        m_buttons[i] = new PictureButton(this);
        m_buttons[i]->setObjectName(pictureNames[i]);
        m_buttons[i]->setGeometry(toQRect(mb::buttons[i]));
        connect(m_buttons[i], &PictureButton::clicked, this, [this, i] { answer(i); });
        // Out of sight beyond the right edge yet shown, so their Alt keys still press them.
        m_keyButtons[i] =
            makeCommandKey(QString::fromLatin1(keyCaptions[i]), QString::fromLatin1(keyNames[i]), this);
        connect(m_keyButtons[i], &QPushButton::clicked, this, [this, i] { answer(i); });
    }
    m_keyButtons[AnswerYes]->setDefault(true);
    m_closeBox = new PictureButton(this);
    m_closeBox->setObjectName("Picture1_2");
    m_closeBox->setGeometry(toQRect(mb::closeBox));
    connect(m_closeBox, &PictureButton::clicked, this, [this] { answer(AnswerCloseBox); });
    m_drag = new WindowDrag(this);

    const SkinBitmap sheet =
        loadSkinBitmapFor(skinFolder, QStringLiteral("msgbtns.bmp"), devicePixelRatioF());
    if (sheet.isNull()) return;
    m_background = loadSkinBitmapFor(skinFolder, QStringLiteral("msgfrm.bmp"), devicePixelRatioF()).drawn;
    if (m_background.isNull()) return;
    for (int i = 0; i < 2; ++i) m_buttons[i]->setPieces(sheet.drawn, mb::buttonRest[i], mb::buttonPressed[i]);
    m_closeBox->setPieces(sheet.drawn, mb::closeRest, mb::closePressed);
    m_messageColour = samplePixel(sheet.plain, mb::messageTextSample);
    setTextColour(m_title, samplePixel(sheet.plain, mb::titleTextSample));
    m_title->setText(QString::fromLatin1(kApplicationTitle));
    placeOnScreen(this, owner, 1.0 / 3.0);
    m_skinLoaded = true;
}

SkinnedMessageBox::~SkinnedMessageBox() = default;

int SkinnedMessageBox::ask(QWidget* owner, const QString& skinFolder, const QString& text) {
    SkinnedMessageBox box(skinFolder, owner);
    if (!box.skinLoaded()) return AnswerNotShown;
    box.setText(text);
    return box.exec();
}

void SkinnedMessageBox::setText(const QString& text) {
    m_text = text;
    // Whole in the tooltip when a line had to be shortened.
    setToolTip(shownText() == text ? QString() : text);
    update(toQRect(mb::messageLabel));
}

QTextOption SkinnedMessageBox::messageOption() {
    // Wrapped at spaces where it can be, anywhere inside a word too long for a line (a long path).
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

SkinnedMessageBox::Fitted SkinnedMessageBox::fitMessage(const QString& text) const {
    // The skin gives the message a fixed area: a message too long for it in the window's font is
    // written smaller, down to a size still legible. Should even that not do, the lines before the
    // last are shortened in their middle, the widest first, so that the question at its end always
    // shows whole and a path keeps its start and its end.
    constexpr qreal kSmallest = 6.0;
    constexpr qreal kStep = 0.25;
    const QRectF area = toQRect(mb::messageLabel);
    const QTextOption option = messageOption();
    // Measured as drawText lays it out.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter measure(&scratch);
    auto fits = [&](const QFont& font, const QString& message) {
        measure.setFont(font);
        const QRectF needed =
            measure.boundingRect(QRectF(area.topLeft(), QSizeF(area.width(), 1e6)), message, option);
        return needed.height() <= area.height();
    };
    Fitted fitted{font(), text};
    while (!fits(fitted.font, text) && fitted.font.pointSizeF() - kStep >= kSmallest)
        fitted.font.setPointSizeF(fitted.font.pointSizeF() - kStep);
    if (fits(fitted.font, text)) return fitted;

    const QFontMetricsF metrics(fitted.font, &scratch);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (;;) {
        qsizetype widest = -1;
        qreal widestWidth = 0;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const qreal width = metrics.horizontalAdvance(lines[i]);
            if (width > widestWidth) {
                widest = i;
                widestWidth = width;
            }
        }
        // Every line but the question on a row of its own: nothing is left to take.
        if (widest < 0 || widestWidth < area.width()) break;
        // A row shorter at a time, down to a single row.
        const qreal target = std::max(area.width() - 1, widestWidth - area.width());
        lines[widest] = metrics.elidedText(lines[widest], Qt::ElideMiddle, target);
        fitted.text = lines.join(QLatin1Char('\n'));
        if (fits(fitted.font, fitted.text)) break;
    }
    return fitted;
}

QFont SkinnedMessageBox::messageFont() const { return fitMessage(m_text).font; }

QString SkinnedMessageBox::shownText() const { return fitMessage(m_text).text; }

void SkinnedMessageBox::answer(int choice) {
    // Letting events run can deliver a second answer; the first one stands.
    if (m_answered) return;
    m_answered = true;
    QCoreApplication::processEvents();
    done(choice);
}

void SkinnedMessageBox::reject() { answer(AnswerNo); }

void SkinnedMessageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kUncovered);
    painter.drawImage(QPoint(0, 0), m_background);
    // Cut off at the area's bottom edge only when even single rows in the smallest font do not fit.
    const QRect area = toQRect(mb::messageLabel);
    painter.setClipRect(area);
    painter.setPen(m_messageColour);
    const Fitted fitted = fitMessage(m_text);
    painter.setFont(fitted.font);
    painter.drawText(QRectF(area), fitted.text, messageOption());
}

}  // namespace quillaby::skin
