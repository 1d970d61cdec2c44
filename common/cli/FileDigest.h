#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ag::cli {

/// A file's size and SHA-256.
struct FileDigest {
    std::uint64_t bytes = 0;
    /// 64 lowercase hex digits.
    std::string sha256;
};

/// The size and SHA-256 of the file at `path`, read in pieces (OpenSSL's libcrypto), so that
/// memory does not grow with the file; nothing when it cannot be opened or read.
std::optional<FileDigest> DigestOfFile(const std::string& path);

/// `bytes` as lowercase hex, two digits a byte.
std::string LowerHex(std::string_view bytes);

} // namespace ag::cli
