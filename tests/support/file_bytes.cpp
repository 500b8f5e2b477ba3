/*
 * Reads or writes a whole file as raw bytes in binary mode; writing truncates whatever the file
 * held before.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace quillaby::test {

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // These iterators keep every byte, whitespace included; a file that cannot be opened gives an
    // empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillaby::test
