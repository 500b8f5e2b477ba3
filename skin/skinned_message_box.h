#pragma once
// The skinned yes/no question box: the application title, a message of a few wrapped lines, a
// Yes and a No picture button and a close box, all from the skin's msgfrm.bmp and msgbtns.bmp.
// Enter and Alt+Y answer Yes, Esc and Alt+N answer No. It stands centred across and one third
// down the screen and can be dragged by its background.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QTextOption>
#include <array>

class QLabel;
class QPushButton;

namespace quillaby::skin {

class PictureButton;
class WindowDrag;

// Which control closed the box; the values are the indexes the question protocol reports.
enum MessageBoxAnswer : int {
    AnswerNotShown = -1,  // the skin's bitmaps could not be read: no question was asked
    AnswerYes = 0,
    AnswerNo = 1,
    AnswerCloseBox = 2,
};

class SkinnedMessageBox : public QDialog {
    Q_OBJECT
public:
    // Reads msgbtns.bmp, then msgfrm.bmp, of skinFolder (ends in "/"); see skinLoaded().
    explicit SkinnedMessageBox(const QString& skinFolder, QWidget* owner = nullptr);
    ~SkinnedMessageBox() override;

    // Asks `text` (a line feed starts a new line) modal over owner and returns the answer, or
    // AnswerNotShown without showing anything when a bitmap of the skin is missing.
    static int ask(QWidget* owner, const QString& skinFolder, const QString& text);

    // False when a bitmap of the skin could not be read; the box must not be shown then.
    bool skinLoaded() const { return m_skinLoaded; }
    void setText(const QString& text);
    QString text() const { return m_text; }
    // The window's font, or a smaller one where the message would not fit its area in it.
    QFont messageFont() const;
    // The message as drawn: text(), or, where even the smallest font leaves no room, with the
    // lines before the last shortened in their middle with "…"; the last line is always whole.
    QString shownText() const;
    // How the message wraps.
    static QTextOption messageOption();

    // A window-manager close or Esc answers No.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fitted {
        QFont font;
        QString text;
    };
    Fitted fitMessage(const QString& text) const;
    void answer(int choice);

    QImage m_background;
    QLabel* m_title;
    QString m_text;
    QColor m_messageColour = Qt::black;
    std::array<PictureButton*, 2> m_buttons{};
    PictureButton* m_closeBox;
    std::array<QPushButton*, 2> m_keyButtons{};
    WindowDrag* m_drag;
    bool m_skinLoaded = false;
    bool m_answered = false;
};

}  // namespace quillaby::skin
