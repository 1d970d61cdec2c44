/*
 * Converts text through one iconv descriptor that the constructor opens and the destructor closes.
 * Convert loops over iconv, which moves the input and output positions forward itself. Each stop
 * ends the text, enlarges the output, or hands the unconverted rest to the caller's replacement,
 * after which conversion resumes.
 */
#include "common/core/CharsetConverter.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace ag {

namespace {

iconv_t Descriptor(void* cd) {
    return static_cast<iconv_t>(cd);
}

} // namespace

CharsetConverter::CharsetConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (Descriptor(cd_) == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
}

CharsetConverter::~CharsetConverter() {
    iconv_close(Descriptor(cd_));
}

std::string CharsetConverter::Convert(std::string_view in, const Replace& replace) {
    // Most conversions keep within a few bytes of the input's length; more room is made when
    // one does not.
    std::string out(in.size() + 16, '\0');
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    std::size_t written = 0;
    // Resets the descriptor's shift state, which an earlier text may have left changed.
    iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);
    while (fromLeft > 0) {
        // Taken anew each round, as a resize may move the buffer.
        char* to = out.data() + written;
        std::size_t toLeft = out.size() - written;
        const std::size_t result = iconv(Descriptor(cd_), &from, &fromLeft, &to, &toLeft);
        written = out.size() - toLeft;
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL)
            throw std::runtime_error("iconv failed");
        const auto [replacement, length] = replace(std::string_view(from, fromLeft));
        // At least 1, so the loop advances, and at most fromLeft, so that cannot wrap: with 2
        // bytes left, 0 gives 1 and 5 gives 2.
        const std::size_t used = std::min(fromLeft, std::max<std::size_t>(length, 1));
        if (out.size() - written < replacement.size())
            out.resize(written + replacement.size() + fromLeft + 16);
        std::copy(replacement.begin(), replacement.end(), out.begin() + static_cast<long>(written));
        written += replacement.size();
        from += used;
        fromLeft -= used;
    }
    out.resize(written);
    return out;
}

} // namespace ag
