/*
 * Composes the English text of an archive failure once, at construction, and keeps the parts it
 * was made from beside it.
 */
#include "common/archive/ArchiveError.h"

#include <utility>

namespace ag::archive {

namespace {

const char* ProblemText(EArchiveError::Problem problem) {
    switch (problem) {
    case EArchiveError::Problem::NotAnArchive:
        return "is no download archive";
    case EArchiveError::Problem::Corrupt:
        return "is damaged";
    case EArchiveError::Problem::IsAFolder:
        return "is a folder";
    case EArchiveError::Problem::CannotOpen:
        return "cannot be opened for writing";
    case EArchiveError::Problem::Busy:
        return "is held by another process";
    case EArchiveError::Problem::Failed:
        return "failed";
    case EArchiveError::Problem::Unsupported:
        return "is of a kind this build cannot open";
    }
    return "failed";
}

std::string MessageOf(EArchiveError::Problem problem, const std::string& name,
                      const std::string& detail) {
    std::string message = "download archive " + name + ": " + ProblemText(problem);
    // Without a detail the text ends at the problem, with no trailing colon: Busy for "a.db" gives
    // "download archive a.db: is held by another process".
    if (!detail.empty())
        message += ": " + detail;
    return message;
}

} // namespace

// The base is initialised before the members, so MessageOf reads name and detail while they are
// still whole; the moves come after.
EArchiveError::EArchiveError(Problem problem, std::string name, std::string detail)
    : Exception(MessageOf(problem, name, detail)), problem_(problem), name_(std::move(name)),
      detail_(std::move(detail)) {}

} // namespace ag::archive
