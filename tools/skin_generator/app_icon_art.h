#pragma once
// The program's icon: a photo card with a landscape, a quill across its corner, on a rounded
// tile. The window shows it and the desktop entry names it.

#include <QImage>

namespace quillaby::tools {

class AppIconArt {
public:
    // A square icon of `size` pixels with a transparent surround.
    static QImage icon(int size);
};

}  // namespace quillaby::tools
