/*
 * Streams a file through OpenSSL's SHA-256 while counting its bytes, so that the size and the hash
 * describe the same data even if the file grows meanwhile. Each early return releases what was
 * opened so far through two small owners, and LowerHex turns the raw hash into text.
 */
#include "common/cli/FileDigest.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace ag::cli {

namespace {

struct CloseFile {
    int fd;
    ~CloseFile() { ::close(fd); }
};

struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<FileDigest> DigestOfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const CloseFile closing{fd};
    const std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    FileDigest digest;
    std::array<unsigned char, 64 * 1024> piece{};
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        // A signal may interrupt the read before it brings a byte; that says nothing about the
        // file, so it is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        digest.bytes += static_cast<std::uint64_t>(got);
        if (EVP_DigestUpdate(context.get(), piece.data(), static_cast<std::size_t>(got)) != 1)
            return std::nullopt;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> sum{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), sum.data(), &length) != 1)
        return std::nullopt;
    // SHA-256 fills 32 bytes of the larger buffer, so `length` must bound the view: 32 bytes give
    // 64 digits.
    digest.sha256 = LowerHex({reinterpret_cast<const char*>(sum.data()), length});
    return digest;
}

std::string LowerHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative and index outside kDigits; 0xAF
        // gives 10 and 15, "af".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

} // namespace ag::cli
