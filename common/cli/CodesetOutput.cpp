#include "common/cli/CodesetOutput.h"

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

void CodesetOutput::Write(std::string_view text) {
    pending_.append(text);
    if (pending_.size() >= kGathered)
        HandOn(false);
}

void CodesetOutput::Flush() {
    HandOn(true);
    target_.Flush();
}

void CodesetOutput::HandOn(bool all) {
    const std::size_t end = all ? pending_.size() : WholeCharactersEnd(pending_);
    if (end == 0)
        return;
    const std::string converted = codeset_.FromUtf8(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
    target_.Write(converted);
}

} // namespace ag::cli
