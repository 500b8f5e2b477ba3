/*
 * Writes bytes to a temporary file beside the target, then renames it over the target, so the
 * target holds either its old contents or all the new bytes.
 */
#include "imaging/encoded_picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quillaby::imaging {

bool writeFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The process id keeps two copies of the program writing into one folder apart.
    const std::string temporary = path + ".~" + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    bool written = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried; zero bytes or any other error ends the loop
        // as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The descriptor is closed even after a failed write, and a failing close also counts as
    // failure.
    written = (::close(fd) == 0) && written;
    // On any failure the temporary file is removed and the target is left untouched.
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace quillaby::imaging
