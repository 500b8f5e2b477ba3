#pragma once
#include <string>

namespace quillaby::test {

// Waits until the file system's clock has passed the last change of every file under root, so a
// file written from now on is newer than all of them. File times advance in ticks of a few
// milliseconds, and a write in the tick of a change gets an equal time. Waits on file times
// alone: one tick at most.
void waitForFileClockPast(const std::string& root);

}  // namespace quillaby::test
