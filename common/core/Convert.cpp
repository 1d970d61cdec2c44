/*
 * Parses signed 32-bit integers in one left-to-right pass and formats integers as decimal text;
 * the throwing parser wraps the one that returns false.
 */
#include "common/core/Convert.h"

#include "common/core/Exceptions.h"

namespace ag {

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    // Rejects an empty text, a lone sign and a bare prefix such as "$" or "0x".
    if (i >= text.size())
        return false;
    std::int64_t magnitude = 0;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails, and so does
    // "$FFFFFFFF", which is not read as -1.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        // Checking after each digit keeps the next product below 2^36, so the 64-bit magnitude
        // cannot overflow however long the text is.
        if (magnitude > limit)
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::string IntToStr(std::int64_t value) {
    return std::to_string(value);
}

} // namespace ag
