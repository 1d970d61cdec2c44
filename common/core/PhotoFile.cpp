/*
 * Stages a photo behind a byte limit and refuses empty ones.
 */
#include "common/core/PhotoFile.h"

#include "common/core/JobTexts.h"

namespace ag {

// bounded_ is built on staged_, so staged_ must stay declared first.
PhotoFile::PhotoFile(const std::string& target, std::uint64_t limitBytes)
    : staged_(target), bounded_(staged_, limitBytes, texts::PhotoTooLarge(limitBytes)) {}

void PhotoFile::Commit() {
    if (bounded_.Written() == 0)
        throw EEmptyAnswer();
    staged_.Commit();
}

} // namespace ag
