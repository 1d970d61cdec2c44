#pragma once

#include <string_view>

namespace agfuzz {

/// Ends the process at once (abort) with a message naming the property that does not hold and
/// a short, escaped excerpt of the text concerned: the fuzzer keeps the input as a finding, the
/// corpus replay fails.
[[noreturn]] void Fail(std::string_view property, std::string_view detail = {});

/// Fails with `property` unless `holds`.
inline void Require(bool holds, std::string_view property, std::string_view detail = {}) {
    if (!holds)
        Fail(property, detail);
}

} // namespace agfuzz
