#pragma once

#include "common/core/BoundedSink.h"
#include "common/core/ByteSink.h"
#include "common/core/Exceptions.h"
#include "common/core/Limits.h"
#include "common/core/StagedFile.h"

#include <cstdint>
#include <string>

namespace ag {

/// Largest photo, in bytes, that either job stores: 256 MiB, whatever the site declares.
inline constexpr std::uint64_t kMaxPhotoBytes = limits::kPhotoBytes;

/// A photo answer arrived whole with no byte in its body. Message: texts::kEmptyAnswer.
class EEmptyAnswer : public Exception {
public:
    EEmptyAnswer() : Exception(texts::kEmptyAnswer) {}
};

/// A photo on its way to `target`, the rules every stored photo keeps in one place: it is
/// staged (StagedFile: it appears under its name only once complete and committed), it is
/// bounded (a body past `limitBytes` fails the write that passes the limit with
/// ETooLargeError, texts::PhotoTooLarge), and it is not empty (Commit() of a photo that holds
/// no byte throws EEmptyAnswer). After either failure, and whenever it is destroyed without a
/// Commit() that succeeded, nothing is at the target that was not there before, and the
/// staging file is gone.
class PhotoFile : public ByteSink {
public:
    /// Throws EFCreateError naming `target` when the staging file cannot be created.
    explicit PhotoFile(const std::string& target, std::uint64_t limitBytes = kMaxPhotoBytes);

    void Write(const char* data, std::size_t size) override { bounded_.Write(data, size); }
    /// Empties the photo, and its count against the limit.
    void Clear() override { bounded_.Clear(); }
    /// The photo's bytes so far.
    std::uint64_t Bytes() const { return bounded_.Written(); }
    /// Renames the complete photo to its target (see StagedFile::Commit), unless it is empty.
    void Commit();

private:
    StagedFile staged_;
    BoundedSink bounded_;
};

} // namespace ag
