#pragma once
// Ownership of a small window without parenthood: the window stays in front of its owner, but is
// not the owner's child. A job's starter disables the main window while the job runs, and Qt
// disables a child window together with its parent, so the progress window and the question
// asked at a job's end would take no input either.

class QWidget;

namespace quillaby::skin {

// Keeps `window` (a top-level widget without parent) in front of owner's window. owner may be null.
void keepInFrontOf(QWidget* window, QWidget* owner);

// Places `window` across the middle of the screen of owner (of the primary screen without one)
// and `downShare` of the way down: left = (width - window width) / 2, top = (height - window
// height) * downShare.
void placeOnScreen(QWidget* window, QWidget* owner, double downShare);

}  // namespace quillaby::skin
