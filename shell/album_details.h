#pragma once
// The album details of the current folder: the title box, the description box and the album
// style choice with its step button and hint area. The boxes write straight through to the
// session, so a command always reads what is typed.

#include <QObject>

#include "skin/scroll_busy.h"

class QImage;
class QLineEdit;
class QWidget;

namespace quillaby::album {
class AlbumSession;
}

namespace quillaby::skin {
class ChoiceBox;
class StepButton;
}  // namespace quillaby::skin

namespace quillaby::shell {

class DescriptionBox;

class AlbumDetails : public QObject {
    Q_OBJECT
public:
    AlbumDetails(album::AlbumSession& session, skin::ScrollBusy& busy, QWidget* window);

    // Fills the boxes and the style choice from the session (after a folder change).
    void showSession();
    void applySkin(const QImage& sheet, const QColor& back, const QColor& text);

    QLineEdit* titleBox() const { return m_title; }
    DescriptionBox* descriptionBox() const { return m_description; }
    skin::ChoiceBox* styleChoice() const { return m_style; }
    skin::StepButton* styleStepButton() const { return m_styleStep; }

Q_SIGNALS:
    void titleChanged(const QString& title);
    void hint(const QString& text);

private:
    album::AlbumSession& m_session;
    QLineEdit* m_title;
    DescriptionBox* m_description;
    skin::ChoiceBox* m_style;
    skin::StepButton* m_styleStep;
};

}  // namespace quillaby::shell
