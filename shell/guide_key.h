#pragma once
// F1 in any window of the program opens the getting-started guide. A shortcut of the main window
// would not do: a job disables the main window, and a disabled window's shortcuts do not fire, yet
// the progress window has the keyboard then. So the key is taken from every key press of the
// application before a window sees it. It only ever opens the guide, which starts no command.
// While a modal dialog or box is open the key is left alone: the guide would be shown but blocked.

#include <QObject>
#include <functional>

namespace quillaby::shell {

class GuideKey : public QObject {
public:
    // Watches the application's key presses for as long as this object lives.
    GuideKey(std::function<void()> openGuide, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_openGuide;
};

}  // namespace quillaby::shell
