#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ag {

/// One conversion from one character set to another by iconv, opened once and used for any
/// number of texts: opening one costs more than converting a short text. One thread at a time.
class CharsetConverter {
public:
    /// Gives the text to write in place of the sequence at the start of `rest` (the input from
    /// there on) that cannot be converted, and how many input bytes it stands for (at least 1).
    using Replace = std::function<std::pair<std::string, std::size_t>(std::string_view rest)>;

    /// `to` and `from` as iconv names them ("CP1251", "KOI8-R//TRANSLIT"). Throws
    /// std::runtime_error when iconv cannot convert between them.
    CharsetConverter(const char* to, const char* from);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    /// `in` converted, each sequence that cannot be converted (a character the target lacks,
    /// bytes that are no text of the source's set, a sequence cut at the end) replaced as
    /// `replace` says. Throws std::runtime_error when iconv fails otherwise.
    std::string Convert(std::string_view in, const Replace& replace);

private:
    void* cd_;
};

} // namespace ag
