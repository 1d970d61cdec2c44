/*
 * Moves whole files between disk and strings through binary streams, where a failed open throws
 * nothing: reading then yields no characters and writing reports false.
 */
#include "tests/support/TestFiles.h"

#include <fstream>
#include <iterator>

namespace agtest {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return static_cast<bool>(file);
}

} // namespace agtest
