/*
 * Chooses the store from the start of the text alone, touching neither disk nor network; the
 * displayed name and the opening both rest on that choice, so they cannot disagree.
 */
#include "common/archive/OpenDownloadArchive.h"

#include "common/archive/ArchiveError.h"
#include "common/archive/SqliteArchive.h"
#include "common/core/AddressPassword.h"

#include <strings.h>

namespace ag::archive {

namespace {

bool StartsCaseless(const std::string& text, const char* start) {
    const std::string prefix = start;
    return text.size() >= prefix.size() &&
           ::strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace

ArchiveStore StoreOf(const std::string& text) {
    return StartsCaseless(text, "postgresql://") || StartsCaseless(text, "postgres://")
               ? ArchiveStore::PostgreSql
               : ArchiveStore::SqliteFile;
}

std::string ArchiveName(const std::string& text) {
    return StoreOf(text) == ArchiveStore::SqliteFile ? text : WithoutPassword(text);
}

std::unique_ptr<DownloadArchive> OpenDownloadArchive(const std::string& text,
                                                     const ArchiveOptions& options) {
    switch (StoreOf(text)) {
    case ArchiveStore::SqliteFile:
        return std::make_unique<SqliteArchive>(text, options);
    case ArchiveStore::PostgreSql:
        break;
    }
    // The address goes through ArchiveName so that its password stays out of the message.
    throw EArchiveError(EArchiveError::Problem::Unsupported, ArchiveName(text),
                        "PostgreSQL archives are not part of this build");
}

} // namespace ag::archive
