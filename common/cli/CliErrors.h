#pragma once

#include "common/core/Exceptions.h"

namespace ag::cli {

/// The second Ctrl-C: the job is abandoned where it stands.
class EInterrupted : public ag::Exception {
public:
    EInterrupted() : Exception("Прервано") {}
};

/// The album page gave nothing to download (no photo count, no photo link): the job ended
/// before any photo. The message says what was missing.
class EEmptyAlbum : public ag::Exception {
public:
    using Exception::Exception;
};

} // namespace ag::cli
