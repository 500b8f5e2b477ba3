#pragma once
// Whole files as bytes, for tests that build or patch a fixture.

#include <string>
#include <vector>

namespace quillaby::test {

std::vector<unsigned char> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace quillaby::test
