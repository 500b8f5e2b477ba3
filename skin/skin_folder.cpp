#include "skin/skin_folder.h"

#include "skin/skin_image.h"

namespace quillaby::skin {

QString firstUnreadableSkinFile(const QString& folder) {
    for (const char* name : kSkinFiles) {
        // Decoded in full: a file that is there but cut short fails here, not in a window later.
        if (loadSkinBitmap(folder, QString::fromLatin1(name)).isNull()) return QString::fromLatin1(name);
    }
    return {};
}

SkinBitmap loadSkinBitmapOr(const QString& folder, const QString& fallbackFolder, const QString& name,
                            qreal devicePixelRatio) {
    SkinBitmap bitmap = loadSkinBitmapFor(folder, name, devicePixelRatio);
    if (bitmap.isNull()) bitmap = loadSkinBitmapFor(fallbackFolder, name, devicePixelRatio);
    return bitmap;
}

}  // namespace quillaby::skin
