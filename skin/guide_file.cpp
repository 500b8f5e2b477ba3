#include "skin/guide_file.h"

#include <cerrno>
#include <cstring>

namespace quillaby::skin {

GuideFile::GuideFile(const std::string& path) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) m_openError = errno;
}

GuideFile::~GuideFile() { close(); }

void GuideFile::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void GuideFile::fail(int number) { m_failure = {number, std::strerror(number)}; }

bool GuideFile::atEnd() {
    if (!m_file) return true;
    const int next = std::getc(m_file);
    if (next == EOF) return true;
    std::ungetc(next, m_file);
    return false;
}

std::optional<std::string> GuideFile::readLine() {
    if (!m_file) {
        // Why the file is not open says more than that reading from it fails.
        fail(m_openError ? m_openError : EBADF);
        return std::nullopt;
    }
    errno = 0;
    int c = std::getc(m_file);
    if (c == EOF) {
        // The end of the file has no error number of its own; "no data" names it.
        fail(std::ferror(m_file) && errno ? errno : ENODATA);
        return std::nullopt;
    }
    std::string line;
    for (; c != EOF; c = std::getc(m_file)) {
        if (c == '\r') {
            const int next = std::getc(m_file);
            if (next != '\n' && next != EOF) std::ungetc(next, m_file);
            return line;
        }
        line += static_cast<char>(c);
    }
    if (std::ferror(m_file)) {
        fail(errno ? errno : EIO);
        return std::nullopt;
    }
    return line;
}

}  // namespace quillaby::skin
