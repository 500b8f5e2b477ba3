#pragma once
// The multi-line description box. Its text is kept in HTML form: when the keyboard focus moves
// from the box to another control of the window every line break becomes "<br>", and the box
// then shows that form. The window losing activation or a popup opening leaves the text alone.

#include <QPlainTextEdit>
#include <string>

namespace quillaby::shell {

class DescriptionBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DescriptionBox(QWidget* parent = nullptr);

    // The text in the form the photo information file keeps. A line break typed in the box
    // stands for CR LF and so becomes one "<br>"; a stray CR becomes "<br>" too.
    std::string htmlText() const;
    // Rewrites the box with htmlText() when that differs from what it shows.
    void convertToHtml();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool leavesForAnotherControl(const QFocusEvent& event) const;
};

}  // namespace quillaby::shell
