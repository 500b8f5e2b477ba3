#pragma once
#include <string>

namespace quillaby::imaging {

// Starts libvips on first use, once per process, with its operation cache off (a file rewritten
// under the same name must be read afresh). Thread-safe. False when libvips cannot start.
// Deferred because most thumbnails never need libvips, and starting it costs tens of ms.
bool startVips();

// Frees what libvips keeps for the calling thread; for threads that end. No-op before startVips.
void finishVipsThread();

// Remembers the program path libvips is started with; call it early in main. Picture work needs
// nothing else up front: libvips starts on first use.
void setVipsProgramName(const char* argv0);

// The first line of libvips' error buffer, which is then cleared so the next failure does not
// repeat it.
std::string takeVipsError(const char* fallback);

}  // namespace quillaby::imaging
