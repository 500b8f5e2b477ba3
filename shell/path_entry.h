#pragma once
// A one-line field laid over the folder browser to type or paste a folder path. Enter hands
// the text on and closes the field; Esc or leaving it closes it and hands nothing on. Closed by a
// key, it gives the keyboard back to the control that had it before it opened.

#include <QLineEdit>
#include <QPointer>

namespace quillaby::shell {

class PathEntry : public QLineEdit {
    Q_OBJECT
public:
    explicit PathEntry(QWidget* parent);

    // Shows the field with this path selected, so typing replaces it.
    void open(const QString& path);

Q_SIGNALS:
    void pathEntered(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void closeField();

    QPointer<QWidget> m_focusBefore;
};

}  // namespace quillaby::shell
