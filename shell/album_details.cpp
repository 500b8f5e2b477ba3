#include "shell/album_details.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QValidator>

#include "album/album_session.h"
#include "album/photo_info.h"
#include "shell/description_box.h"
#include "shell/file_name_text.h"
#include "skin/choice_box.h"
#include "skin/clipped_choice.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "skin/step_button.h"

namespace quillaby::shell {

namespace mw = skin::main_window;

namespace {

const QString kStyleHint = QStringLiteral("Change Selected Album Style");

// An invisible area that reports the pointer moving over it.
class HoverArea : public QWidget {
public:
    HoverArea(std::function<void()> onMove, QWidget* parent) : QWidget(parent), m_onMove(std::move(onMove)) {
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent*) override { m_onMove(); }

private:
    std::function<void()> m_onMove;
};

// Keeps the title on one line: a line break pasted, dropped or set into the box becomes a space,
// as the photo information file stores it. The caret stays after what was inserted.
class OneLineTitle : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override {
        if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n'))) return Acceptable;
        const QString head =
            QString::fromStdString(album::titleOnOneLine(input.left(position).toStdString()));
        input = QString::fromStdString(album::titleOnOneLine(input.toStdString()));
        // The caret keeps its place after the text before it (a CR LF split by the caret makes one
        // space too many there, so it never passes the end).
        position = static_cast<int>(std::min(head.size(), input.size()));
        return Acceptable;
    }
};

}  // namespace

AlbumDetails::AlbumDetails(album::AlbumSession& session, skin::ScrollBusy& busy, QWidget* window)
    : QObject(window), m_session(session) {
    // The hint area lies under the style choice: the choice and the toolbar keep their own
    // pointer, the area answers only around them.
    auto* hoverArea = new HoverArea([this] { Q_EMIT hint(kStyleHint); }, window);
    hoverArea->setObjectName("Image1");
    hoverArea->setGeometry(skin::toQRect(mw::styleHoverArea));

    const auto style = skin::ClippedChoice::create(
        window, busy, {mw::styleChoiceFrame, mw::styleChoiceInFrame, mw::styleStepButton}, "Picture1",
        "Combo1", "picScroll1");
    m_style = style.box;
    m_styleStep = style.step;
    connect(m_style, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_session.selectStyle(index); });
    connect(m_styleStep, &skin::StepButton::hovered, this, [this] { Q_EMIT hint(kStyleHint); });

    m_title = new QLineEdit(window);
    m_title->setObjectName("Text1");
    m_title->setFrame(false);
    m_title->setTextMargins(0, 0, 0, 0);
    m_title->setContentsMargins(0, 0, 0, 0);
    m_title->setGeometry(skin::toQRect(mw::titleBox));
    m_title->setValidator(new OneLineTitle(m_title));
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_session.title = text.toStdString();
        Q_EMIT titleChanged(text);
    });

    m_description = new DescriptionBox(window);
    m_description->setGeometry(skin::toQRect(mw::descriptionBox));
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_session.description = m_description->htmlText(); });
}

void AlbumDetails::showSession() {
    m_title->setText(readableText(m_session.title));
    m_description->setPlainText(readableText(m_session.description));

    const QSignalBlocker blocker(m_style);
    m_style->clear();
    for (const auto& entry : m_session.styleChoices()) m_style->addItem(QString::fromStdString(entry.name));
    m_style->setCurrentIndex(m_session.selectedStyleIndex());
    m_style->update();
}

void AlbumDetails::applySkin(const QImage& sheet, const QColor& back, const QColor& text) {
    m_styleStep->setPieces(sheet,
                           {mw::stepButtonRest, mw::stepButtonUpperPressed, mw::stepButtonLowerPressed});
    for (QWidget* field : std::initializer_list<QWidget*>{m_title, m_description, m_style})
        skin::applyFieldColours(field, back, text);
}

}  // namespace quillaby::shell
