#include "imaging/image_size.h"

#include <vips/vips8>

#include <mutex>

#include "imaging/vips_thumbnailer.h"

namespace quillaby::imaging {

bool initImaging(const char* argv0) {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [argv0] {
        started = VIPS_INIT(argv0 ? argv0 : "quillaby") == 0;
        // A file rewritten under the same name must be read afresh, never served from the cache.
        vips_cache_set_max(0);
    });
    return started;
}

std::optional<PixelSize> readImageSize(const std::string& path) {
    initImaging(nullptr);
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }
    PixelSize size{vips_image_get_width(image), vips_image_get_height(image)};
    g_object_unref(image);
    return size;
}

}  // namespace quillaby::imaging
