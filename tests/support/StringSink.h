#pragma once

#include "common/core/ByteSink.h"
#include "common/core/Exceptions.h"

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

/// A ByteSink whose every write fails as a full disk does: ag::EWriteError with
/// kMessage.
class FailingSink : public ag::ByteSink {
public:
    static constexpr const char* kMessage = "Cannot write: full";
    void Write(const char*, std::size_t) override { throw ag::EWriteError(kMessage); }
    void Clear() override {}
};

} // namespace agtest
