#include "imaging/thumbnail_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "imaging/memory_gate.h"
#include "imaging/turbo_thumbnailer.h"
#include "imaging/vips_thumbnailer.h"

namespace quillaby::imaging {
namespace {

// Larger files are left to libvips, which reads them in strips.
constexpr off_t kMaxFileInMemory = off_t{64} << 20;

}  // namespace

ThumbnailMaker::ThumbnailMaker() : m_turbo(std::make_unique<TurboThumbnailer>()) {}
ThumbnailMaker::~ThumbnailMaker() = default;

bool ThumbnailMaker::readFile(const std::string& path) {
    m_fileSize = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileInMemory;
    if (fits) {
        const auto size = static_cast<size_t>(info.st_size);
        if (size > m_fileCapacity) {
            m_fileCapacity = size + size / 4;
            m_file.reset(new unsigned char[m_fileCapacity]);
        }
        while (m_fileSize < size) {
            const ssize_t n = ::read(fd, m_file.get() + m_fileSize, size - m_fileSize);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            m_fileSize += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return fits;
}

EncodedPicture ThumbnailMaker::make(const std::string& path, int longSide) {
    if (readFile(path) && m_fileSize > 3 && m_file[0] == 0xff && m_file[1] == 0xd8) {
        EncodedPicture picture;
        if (m_turbo->make(m_file.get(), m_fileSize, longSide, picture, MemoryGate::shared()) !=
            TurboThumbnailer::Outcome::Declined)
            return picture;
    }
    // Everything else, and every reason the fast way declined, goes to libvips, which also
    // words the error for files that cannot be read at all. It may go through ImageMagick (BMP),
    // which holds the whole picture: it has the gate to itself.
    MemoryGate::Pass pass(MemoryGate::shared(), MemoryGate::kBudget);
    EncodedPicture picture = vipsThumbnail(path, longSide);
    MemoryGate::releaseParkedMemory();
    return picture;
}

}  // namespace quillaby::imaging
