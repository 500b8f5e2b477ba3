#include "imaging/image_size.h"

#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "imaging/file_window.h"
#include "imaging/jpeg_header.h"
#include "imaging/vips_runtime.h"

namespace quillaby::imaging {
namespace {

uint32_t bigEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

std::optional<PixelSize> positive(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

// The size from the fixed-layout start of a file, for the formats whose header says it plainly.
// nullopt hands the file on to libvips (a JPEG whose frame header gives no height, for example).
std::optional<PixelSize> sizeFromHeader(FileWindow& file) {
    std::array<unsigned char, 32> head{};
    const size_t got = file.read(0, head.data(), head.size());
    if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) {
        const auto header = JpegHeader::read(file, JpegHeader::Segments::Frame);
        return header ? positive(header->width, header->height) : std::nullopt;
    }
    if (got >= 24 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0 &&
        std::memcmp(head.data() + 12, "IHDR", 4) == 0)
        return positive(bigEndian(head.data() + 16, 4), bigEndian(head.data() + 20, 4));
    if (got >= 10 &&
        (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0))
        return positive(littleEndian(head.data() + 6, 2), littleEndian(head.data() + 8, 2));
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        const uint32_t infoSize = littleEndian(head.data() + 14, 4);
        if (infoSize == 12)  // OS/2 core header: 16-bit sides
            return positive(littleEndian(head.data() + 18, 2), littleEndian(head.data() + 20, 2));
        if (infoSize >= 40) {
            // A negative height marks rows stored top-down.
            const auto height = static_cast<int32_t>(littleEndian(head.data() + 22, 4));
            return positive(static_cast<int32_t>(littleEndian(head.data() + 18, 4)),
                            height < 0 ? -static_cast<int64_t>(height) : height);
        }
    }
    return std::nullopt;
}

}  // namespace

core::Result<PixelSize> readImageSize(const std::string& path) {
    FileWindow file(path);
    return readImageSize(file, path);
}

core::Result<PixelSize> readImageSize(FileWindow& file, const std::string& path) {
    const core::Failure unreadable{"The picture " + path + " cannot be read."};
    if (!file) return unreadable;
    if (auto size = sizeFromHeader(file)) return *size;

    if (!startVips()) return unreadable;
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) {
        vips_error_clear();
        return unreadable;
    }
    PixelSize size{vips_image_get_width(image), vips_image_get_height(image)};
    g_object_unref(image);
    return size;
}

}  // namespace quillaby::imaging
