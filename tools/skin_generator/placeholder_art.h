#pragma once
// The pictures that stand in for what has no picture of its own: the movie placeholders that
// become the thumbnails of movies, the thumbnail of a photo that cannot be decoded, and the
// empty-album picture.

#include <QImage>
#include <QString>

namespace quillaby::tools {

class PlaceholderArt {
public:
    // A 640 x 480 film frame with a play sign and the format's name.
    static QImage movie(const QString& formatName);
    // A 640 x 480 torn photograph with the words "Damaged photo", for a photo that cannot be decoded.
    static QImage damagedPhoto();
    // A 320 x 240 card for an album without an index image.
    static QImage noImage();
};

}  // namespace quillaby::tools
