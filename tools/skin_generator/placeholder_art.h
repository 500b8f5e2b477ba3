#pragma once
// The pictures that stand in for what has no picture of its own: the movie placeholders that
// become the thumbnails of movies, and the empty-album picture.

#include <QImage>
#include <QString>

namespace quillaby::tools {

class PlaceholderArt {
public:
    // A 640 x 480 film frame with a play sign and the format's name.
    static QImage movie(const QString& formatName);
    // A 320 x 240 card for an album without an index image.
    static QImage noImage();
};

}  // namespace quillaby::tools
