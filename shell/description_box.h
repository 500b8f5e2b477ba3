#pragma once
// The multi-line description box. Its text is kept in HTML form: when the box loses the
// keyboard focus every line break becomes "<br>", and the box then shows that form.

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
};

}  // namespace quillaby::shell
