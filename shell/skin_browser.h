#pragma once
// The skin browser: a standard small dialog listing the skin folders of the application folder.
// Selecting a skin applies it to the main window at once; OK and the close box keep it, Cancel
// and Esc bring back the skin that was in force when the browser opened. A skin that lacks one
// of its bitmaps is refused with a warning naming the file, and the window keeps its skin.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

class QListWidget;

namespace quillaby::shell {

class MainWindow;

class SkinBrowser : public QDialog {
    Q_OBJECT
public:
    explicit SkinBrowser(MainWindow& window);

    // The first letter of every space-separated word in upper case, the others in lower case.
    static QString properCase(const QString& name);

    QListWidget* list() const { return m_list; }
    // Shows a warning to the user; tests replace it.
    void setWarningSink(std::function<void(const QString&)> sink) { m_warn = std::move(sink); }

public Q_SLOTS:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill();
    void select(int row);
    void restore();

    MainWindow& m_window;
    QListWidget* m_list;
    QStringList m_folders;        // the folder name of each line, as it is on disk
    std::string m_skinAtOpening;  // the skin folder Cancel brings back
    bool m_ready = false;
    bool m_done = false;
    std::function<void(const QString&)> m_warn;
};

}  // namespace quillaby::shell
