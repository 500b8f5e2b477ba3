#pragma once
// The options dialog: a borderless window drawn from the skin's optnfrm.bmp and optnbtns.bmp in
// which the user edits the numeric settings with four sliders, the five switches with check
// boxes, and the details of the album index page of the current folder's parent folder (title,
// description, style). OK writes the parent folder's "info.txt" and applies the settings; Cancel,
// Esc and the close box drop everything.

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "skin/scroll_busy.h"
#include "skin/skin_geometry.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillaby::album {
class AlbumSession;
}

namespace quillaby::skin {
class ChoiceBox;
class PictureButton;
class SkinnedCheckBox;
class SkinnedSlider;
class StepButton;
}  // namespace quillaby::skin

namespace quillaby::shell {

class DescriptionBox;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the settings, the style choices and the current folder of `session`; OK writes the
    // settings back. `mainWindow` owns the dialog and places it.
    OptionsDialog(album::AlbumSession& session, skin::ScrollBusy& busy, QWidget* mainWindow);
    ~OptionsDialog() override;

    // 48 pixels right of and 64 above the main window, pulled back where it would reach past the
    // screen's right or bottom edge; a left or top edge off the screen is left as it is.
    static QPoint placement(QPoint mainWindow, QSize dialog, QRect screen);

    // The parent folder's "info.txt"; none when the current folder has no parent collection.
    const std::optional<std::string>& indexDetailsPath() const { return m_indexDetailsPath; }

    // Shows a warning to the user; tests replace it.
    void setWarningSink(std::function<void(const QString&)> sink) { m_warn = std::move(sink); }

    skin::SkinnedSlider& slider(int i) const { return *m_sliders[size_t(i)]; }
    skin::SkinnedCheckBox& checkBox(int i) const { return *m_checks[size_t(i)]; }
    QLineEdit* titleBox() const { return m_title; }
    DescriptionBox* descriptionBox() const { return m_description; }
    skin::ChoiceBox* styleChoice() const { return m_style; }
    // Names the collection whose index page the fields edit, in the title bar; empty without one.
    QLabel* indexPageLabel() const { return m_indexPage; }

public Q_SLOTS:
    // Writes the index details and applies the settings, then closes. A file that cannot be
    // written is reported and the dialog stays open with nothing applied.
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildIndexDetails();
    void loadSkin();
    void showSettings();
    void readIndexDetails();
    bool writeIndexDetails();
    void applySettings();

    album::AlbumSession& m_session;
    skin::ScrollBusy& m_busy;
    std::optional<std::string> m_indexDetailsPath;
    std::function<void(const QString&)> m_warn;
    QImage m_background;

    skin::PictureButton* m_closeBox;
    std::array<skin::PictureButton*, 2> m_buttons{};
    std::array<QPushButton*, 2> m_keys{};
    std::array<skin::SkinnedSlider*, skin::options_dialog::sliderCount> m_sliders{};
    std::array<skin::SkinnedCheckBox*, skin::options_dialog::checkBoxCount> m_checks{};
    skin::ChoiceBox* m_style = nullptr;
    skin::StepButton* m_styleStep = nullptr;
    QLineEdit* m_title = nullptr;
    DescriptionBox* m_description = nullptr;
    QLabel* m_indexPage = nullptr;
};

}  // namespace quillaby::shell
