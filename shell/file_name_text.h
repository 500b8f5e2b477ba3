#pragma once
// File names cross the widget edge here. The file system's names are bytes and stay bytes in the
// session; a list shows a readable text for each and hands back the bytes it was given, because
// a name that is not UTF-8 does not survive a trip through QString.

#include <QString>
#include <string>

namespace quillaby::shell {

// The text shown for a name, a path or a line of a file: its UTF-8 reading, or, when the bytes are
// not UTF-8 (a name or an "info.txt" from an older system), one Latin-1 letter per byte, so
// "M\xfcnchen" reads "München".
QString readableText(const std::string& bytes);

// The bytes of a path given as text (the locale's encoding, UTF-8 here).
std::string pathBytes(const QString& path);

}  // namespace quillaby::shell
