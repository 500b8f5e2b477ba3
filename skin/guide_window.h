#pragma once
// The getting-started guide: a standard small window in system colours (not skinned) that pages
// forward through "getstart.txt", two lines a page: the title, then the body. Next shows the next
// page and is disabled after the last one; a page that cannot be read shows an error page with
// the failure's number and description, and Next stays enabled. The file stays open while the
// window is open. Works modeless (show) as well as modal (exec).

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;

namespace quillaby::skin {

class GuideFile;

class GuideWindow : public QDialog {
    Q_OBJECT
public:
    // guidePath: the guide text; a file that cannot be opened shows the error page at Next.
    // owner: lends it its icon, and takes the focus back when the guide closes unless another
    // window had it when the guide was shown (the progress window of a job). May be null.
    explicit GuideWindow(const QString& guidePath, QWidget* owner = nullptr);
    ~GuideWindow() override;

    QString pageTitle() const;
    QString pageBody() const;
    bool nextEnabled() const;

    static QString introTitle();
    static QString introText();

public Q_SLOTS:
    void next();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void closeStep();

    std::unique_ptr<GuideFile> m_file;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_returnTo;  // the window active when the guide was shown
    QLabel* m_title;
    QLabel* m_body;
    QPushButton* m_next;
    QPushButton* m_close;
    bool m_closed = false;
};

}  // namespace quillaby::skin
