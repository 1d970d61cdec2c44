#include "common/cli/CodesetStreamBuf.h"

#include <cstddef>

namespace ag::cli {

namespace {

/// Past this much text a hand-over comes without a flush.
constexpr std::size_t kGathered = 16 * 1024;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// Where the last character of `text` that may still be incomplete begins: the size of `text`
/// when it ends in a whole character (or in bytes that start none).
std::size_t WholeCharactersEnd(const std::string& text) {
    std::size_t start = text.size();
    // A UTF-8 character has at most 3 continuation bytes.
    while (start > 0 && text.size() - start < 3 && IsContinuationByte(text[start - 1]))
        --start;
    if (start == 0)
        return text.size();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::size_t have = text.size() - (start - 1);
    return length > have ? start - 1 : text.size();
}

} // namespace

CodesetStreamBuf::int_type CodesetStreamBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= kGathered && !HandOn(false))
        return traits_type::eof();
    return c;
}

std::streamsize CodesetStreamBuf::xsputn(const char* data, std::streamsize size) {
    pending_.append(data, static_cast<std::size_t>(size));
    if (pending_.size() >= kGathered && !HandOn(false))
        return 0;
    return size;
}

int CodesetStreamBuf::sync() {
    if (!HandOn(true))
        return -1;
    return target_.pubsync();
}

bool CodesetStreamBuf::HandOn(bool all) {
    const std::size_t end = all ? pending_.size() : WholeCharactersEnd(pending_);
    const std::string converted = codeset_.FromUtf8(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
    const auto size = static_cast<std::streamsize>(converted.size());
    return target_.sputn(converted.data(), size) == size;
}

} // namespace ag::cli
