#pragma once

#include "common/core/ByteSink.h"

#include <cstddef>
#include <string>

namespace agtest {

/// A ByteSink that keeps every byte it is given in memory: for small bodies only.
class StringSink : public ag::ByteSink {
public:
    std::string text;
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    void Clear() override { text.clear(); }
};

} // namespace agtest
