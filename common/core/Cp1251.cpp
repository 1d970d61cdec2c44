#include "common/core/Cp1251.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace ag {

namespace {

/// One conversion descriptor per thread and direction, opened on first use: opening one costs
/// more than converting a title, and names are made by the thousand.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    /// Converts `in`. Where a sequence cannot be converted, `replace(rest)` (`rest` is the input
    /// from that sequence on) gives the text to append and how many input bytes it stands for
    /// (at least 1). `perInputByte` bounds the output of one input byte, replacements included.
    template <typename Replace>
    std::string Convert(std::string_view in, std::size_t perInputByte, Replace replace) {
        std::string out(in.size() * perInputByte, '\0');
        char* from = const_cast<char*>(in.data());
        std::size_t fromLeft = in.size();
        char* to = out.data();
        std::size_t toLeft = out.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (fromLeft > 0) {
            if (iconv(cd_, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                throw std::runtime_error("iconv failed");
            const auto [replacement, length] = replace(std::string_view(from, fromLeft));
            const std::size_t used = std::min(fromLeft, std::max<std::size_t>(length, 1));
            to = std::copy(replacement.begin(), replacement.end(), to);
            toLeft -= replacement.size();
            from += used;
            fromLeft -= used;
        }
        out.resize(out.size() - toLeft);
        return out;
    }

private:
    iconv_t cd_;
};

/// Length of the UTF-8 sequence that starts `text` as its first byte declares it (1 for a
/// byte that starts none), so that one unconvertible character gives one "?".
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    for (std::size_t i = 1; i < length; ++i)
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    return length;
}

} // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    thread_local Converter decoder("UTF-8", "CP1251");
    // Every character of the code page lies in the Basic Multilingual Plane: at most 3 bytes.
    return decoder.Convert(bytes, 3, [](std::string_view rest) {
        // The byte with no character (0x98) is read as the C1 control of that number, as the
        // code page's Windows and ICU decoders read it.
        const auto byte = static_cast<unsigned char>(rest.front());
        return std::pair(std::string{static_cast<char>(0xC0 | (byte >> 6)),
                                     static_cast<char>(0x80 | (byte & 0x3F))},
                         std::size_t{1});
    });
}

std::string Utf8ToCp1251(std::string_view utf8) {
    thread_local Converter encoder("CP1251", "UTF-8");
    return encoder.Convert(utf8, 1, [](std::string_view rest) {
        return std::pair(std::string("?"), Utf8SequenceLength(rest));
    });
}

} // namespace ag
