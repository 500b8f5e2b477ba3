/*
 * Shows a fixed-size getting-started dialog that pages through a guide file. Each Next reads a
 * title line and a body line from a GuideFile into the two labels, and disables Next once the file
 * has no more. A failed read shows the error number and description in place of the page.
 * showEvent records the window that was active when the guide opened. closeStep, reached from both
 * closeEvent and done, closes the file once and activates that window, or the owner.
 */
#include "skin/guide_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "skin/guide_file.h"
#include "skin/owned_window.h"
#include "skin/skin_image.h"

namespace quillaby::skin {

namespace {

// Places in pixels; the panel's children are placed inside the panel's 2-pixel sunken border,
// which the band's place at x -4 and full width reaches across. The window's own size is that of
// its inside: the frame around it is the window manager's.
constexpr QSize kWindowSize(345, 232);
constexpr QRect kPanel(8, 8, 329, 181);
constexpr int kPanelBorder = 2;
constexpr QRect kBand(-4, 0, 329, 49);
constexpr QRect kIcon(4, 8, 32, 32);
constexpr QRect kTitle(44, 12, 273, 33);
constexpr QRect kBody(8, 56, 309, 113);
constexpr QRect kCloseButton(168, 200, 77, 25);
constexpr QRect kNextButton(252, 200, 85, 25);

// setAutoFillBackground makes the widget paint its palette's Window colour, so the area shows as a
// solid block.
QWidget* filledArea(QWidget* parent, QRect place, const QColor& colour) {
    auto* area = new QWidget(parent);
    area->setGeometry(place);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, colour);
    area->setPalette(palette);
    area->setAutoFillBackground(true);
    return area;
}

// PlainText shows a guide line containing markup literally.
QLabel* label(QWidget* parent, const char* name, QRect place, const QColor& colour) {
    auto* text = new QLabel(parent);
    text->setObjectName(name);
    text->setGeometry(place);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(text, colour);
    return text;
}

}  // namespace

// The flags give a title bar and close box with no minimise or maximise, and ask for a fixed-size
// frame.
GuideWindow::GuideWindow(const QString& guidePath, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner) {
    setObjectName("frmGetStart");
    setWindowTitle(QStringLiteral("Getting Started"));
    setFixedSize(kWindowSize);
    // Not the owner's child: a job that disables the main window leaves the guide usable.
    keepInFrontOf(this, owner);

    // Step by step; a step that fails is skipped.
    const QIcon icon = owner ? owner->window()->windowIcon() : QApplication::windowIcon();
    setWindowIcon(icon);
    placeOnScreen(this, owner, 0.5);
    // encodeName turns the path into the file system's 8-bit form for fopen; an open failure only
    // shows at the first Next.
    m_file = std::make_unique<GuideFile>(QFile::encodeName(guidePath).toStdString());

    const QPalette system = QApplication::palette();
    auto* frame = new QFrame(this);
    frame->setObjectName("Picture1");
    frame->setGeometry(kPanel);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(kPanelBorder);
    // The panel is the frame's size minus the border on each side, 325 by 177; the move on the
    // next line sets its position inside the border.
    QWidget* panel = filledArea(frame, kPanel.adjusted(0, 0, -2 * kPanelBorder, -2 * kPanelBorder),
                                system.color(QPalette::ToolTipBase));
    panel->move(kPanelBorder, kPanelBorder);
    filledArea(panel, kBand, system.color(QPalette::Active, QPalette::Highlight))->setObjectName("Shape2");
    auto* picture = new QLabel(panel);
    picture->setObjectName("Image1");
    picture->setGeometry(kIcon);
    picture->setPixmap(icon.pixmap(kIcon.size()));

    m_title = label(panel, "Label3", kTitle, system.color(QPalette::Active, QPalette::HighlightedText));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    titleFont.setItalic(true);
    m_title->setFont(titleFont);
    // The intro page stays until the first Next.
    m_title->setText(introTitle());
    m_body = label(panel, "Label2", kBody, system.color(QPalette::ToolTipText));
    m_body->setWordWrap(true);
    m_body->setText(introText());

    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName("Command2");
    m_close->setGeometry(kCloseButton);
    // This goes through QWidget::close so that closeEvent, and with it closeStep, runs.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    m_next = new QPushButton(QStringLiteral("&Next >"), this);
    m_next->setObjectName("Command1");
    m_next->setGeometry(kNextButton);
    // As the default button, Next is pressed by Return.
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &GuideWindow::next);
    setTabOrder(m_next, m_close);
    m_next->setFocus();
}

GuideWindow::~GuideWindow() = default;

QString GuideWindow::introTitle() { return QStringLiteral("Getting Started..."); }

QString GuideWindow::introText() {
    return QStringLiteral(
        "New to Quillaby? To get started just click the \"Next\" button below for a quick understanding "
        "of Quillaby, how it works and how to use it!");
}

QString GuideWindow::pageTitle() const { return m_title->text(); }
QString GuideWindow::pageBody() const { return m_body->text(); }
bool GuideWindow::nextEnabled() const { return m_next->isEnabled(); }

void GuideWindow::next() {
    std::optional<std::string> title = m_file->readLine();
    // The body is read only after a title, so when the title read fails, failure() describes that
    // read.
    std::optional<std::string> body = title ? m_file->readLine() : std::nullopt;
    if (!body) {
        const GuideFile::Failure& failure = m_file->failure();
        m_title->setText(QStringLiteral("Error! - (%1)").arg(failure.number));
        m_body->setText(QString::fromLocal8Bit(failure.description));
        // Next stays enabled, so another press tries reading again.
        return;
    }
    m_title->setText(QString::fromLocal8Bit(*title));
    m_body->setText(QString::fromLocal8Bit(*body));
    // atEnd peeks one character: when the body was the file's last line, the last page shows with
    // Next disabled.
    if (m_file->atEnd()) m_next->setEnabled(false);
}

void GuideWindow::keyPressEvent(QKeyEvent* event) {
    // Esc closes like Close (the dialog's own Esc would only reject an exec()).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GuideWindow::showEvent(QShowEvent* event) {
    QWidget* active = QApplication::activeWindow();
    // The guide itself is never recorded, so a show while it is already active keeps the earlier
    // window.
    if (active && active != this) m_returnTo = active;
    QDialog::showEvent(event);
}

void GuideWindow::closeEvent(QCloseEvent* event) {
    closeStep();
    QDialog::closeEvent(event);
}

void GuideWindow::done(int result) {
    // done() is the way out through accept or reject, which need not pass through closeEvent;
    // m_closed keeps both paths from running closeStep twice.
    closeStep();
    QDialog::done(result);
}

void GuideWindow::closeStep() {
    if (m_closed) return;
    m_closed = true;
    m_file->close();
    // The window the guide was opened from, unless it has gone or takes no input now (a job's
    // progress window after the job); else the owner.
    QWidget* back = m_owner ? m_owner->window() : nullptr;
    // The recorded window wins only while it is still visible and enabled.
    if (m_returnTo && m_returnTo->isVisible() && m_returnTo->isEnabled()) back = m_returnTo;
    if (back) back->activateWindow();
}

}  // namespace quillaby::skin
