#include "imaging/image_size.h"

#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "imaging/file_window.h"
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

bool isStartOfFrame(int marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Walks the marker segments from SOI to the first frame header, stepping over the large ones
// (EXIF, ICC) instead of reading them.
std::optional<PixelSize> jpegSize(FileWindow& file) {
    off_t pos = 2;
    for (;;) {
        const unsigned char* byte = file.at(pos, 1);
        if (!byte || *byte != 0xff) return std::nullopt;
        while ((byte = file.at(pos, 1)) && *byte == 0xff) ++pos;  // fill bytes
        if (!byte) return std::nullopt;
        const int marker = *byte;
        ++pos;
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;
        if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // no frame before the scan
        const unsigned char* lengthBytes = file.at(pos, 2);
        if (!lengthBytes) return std::nullopt;
        const uint32_t length = bigEndian(lengthBytes, 2);
        if (length < 2) return std::nullopt;
        if (isStartOfFrame(marker)) {
            const unsigned char* frame = length < 7 ? nullptr : file.at(pos + 2, 5);
            if (!frame) return std::nullopt;
            return positive(bigEndian(frame + 3, 2), bigEndian(frame + 1, 2));
        }
        pos += static_cast<off_t>(length);
    }
}

// The size from the fixed-layout start of a file, for the formats whose header says it plainly.
// nullopt hands the file on to libvips (a JPEG whose frame header gives no height, for example).
std::optional<PixelSize> sizeFromHeader(FileWindow& file) {
    std::array<unsigned char, 32> head{};
    const size_t got = file.read(0, head.data(), head.size());
    if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return jpegSize(file);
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
    const core::Failure unreadable{"The picture " + path + " cannot be read."};
    {
        FileWindow file(path);
        if (!file) return unreadable;
        if (auto size = sizeFromHeader(file)) return *size;
    }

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
