#include "imaging/image_size.h"

#include <sys/stat.h>
#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/file_kinds.h"
#include "core/memory_gate.h"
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

// The size of a WebP from its first chunk: a lossy frame, a lossless one, or the extended
// header's canvas.
std::optional<PixelSize> webpSize(const unsigned char* head, size_t size) {
    if (size < 30) return std::nullopt;
    const unsigned char* chunk = head + 12;
    const unsigned char* data = head + 20;
    if (std::memcmp(chunk, "VP8X", 4) == 0)
        return positive(int64_t{littleEndian(data + 4, 3)} + 1, int64_t{littleEndian(data + 7, 3)} + 1);
    if (std::memcmp(chunk, "VP8 ", 4) == 0 && data[3] == 0x9d && data[4] == 0x01 && data[5] == 0x2a)
        return positive(littleEndian(data + 6, 2) & 0x3fff, littleEndian(data + 8, 2) & 0x3fff);
    if (std::memcmp(chunk, "VP8L", 4) == 0 && data[0] == 0x2f) {
        const uint32_t bits = littleEndian(data + 1, 4);
        return positive(int64_t{bits & 0x3fff} + 1, int64_t{(bits >> 14) & 0x3fff} + 1);
    }
    return std::nullopt;
}

// The size from the fixed-layout start of a file, for the formats whose header says it plainly.
// nullopt hands the file on (a JPEG whose frame header gives no height, for example).
std::optional<PixelSize> sizeFromHeader(FileWindow& file) {
    std::array<unsigned char, 32> head{};
    const size_t got = file.read(0, head.data(), head.size());
    if (core::sniffContent(head.data(), got) == core::Content::Jpeg) {
        const auto header = JpegHeader::read(file, JpegHeader::Segments::Frame);
        return header ? positive(header->width, header->height) : std::nullopt;
    }
    return sizeFromHead(head.data(), got);
}

// HEIF and AVIF keep their size in a box that libvips' loader finds; the file is read into memory
// for it, never mapped (a file cut short under a mapping kills the process), and only up to the
// memory budget.
std::optional<PixelSize> sizeThroughVips(FileWindow& file) {
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || info.st_size <= 0 ||
        static_cast<uint64_t>(info.st_size) > core::MemoryGate::kBudget || !startVips())
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
    bytes.resize(file.read(0, bytes.data(), bytes.size()));
    const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    if (!loader || std::strstr(loader, "Heif") == nullptr) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }
    const auto size = positive(vips_image_get_width(image), vips_image_get_height(image));
    g_object_unref(image);
    return size;
}

}  // namespace

std::optional<PixelSize> sizeFromHead(const unsigned char* head, size_t size) {
    switch (core::sniffContent(head, size)) {
        case core::Content::Png:
            if (size < 24 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
            return positive(bigEndian(head + 16, 4), bigEndian(head + 20, 4));
        case core::Content::Gif:
            return size < 10 ? std::nullopt : positive(littleEndian(head + 6, 2), littleEndian(head + 8, 2));
        case core::Content::Webp:
            return webpSize(head, size);
        case core::Content::Bmp: {
            if (size < 26) return std::nullopt;
            const uint32_t infoSize = littleEndian(head + 14, 4);
            if (infoSize == 12)  // OS/2 core header: 16-bit sides
                return positive(littleEndian(head + 18, 2), littleEndian(head + 20, 2));
            if (infoSize < 40) return std::nullopt;
            // A negative height marks rows stored top-down.
            const auto height = static_cast<int32_t>(littleEndian(head + 22, 4));
            return positive(static_cast<int32_t>(littleEndian(head + 18, 4)),
                            height < 0 ? -static_cast<int64_t>(height) : height);
        }
        default:
            return std::nullopt;
    }
}

core::Result<PixelSize> readImageSize(const std::string& path) {
    FileWindow file(path);
    return readImageSize(file, path);
}

core::Result<PixelSize> readImageSize(FileWindow& file, const std::string& path) {
    const core::Failure unreadable{"The picture " + path + " cannot be read."};
    if (!file) return unreadable;
    if (auto size = sizeFromHeader(file)) return *size;
    if (auto size = sizeThroughVips(file)) return *size;
    return unreadable;
}

}  // namespace quillaby::imaging
