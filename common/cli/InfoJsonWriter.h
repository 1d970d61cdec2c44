#pragma once

#include "common/core/PhotoFacts.h"
#include "common/core/StagedFile.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ag::cli {

/// Where one photo of the album stands at the end of its run, as info.json names it.
enum class PhotoState {
    Stored,       ///< "stored": fetched into its file
    Skipped,      ///< "skipped": its file was already there (--skip-existing)
    Known,        ///< "known": the download archive holds it
    NotStored,    ///< "not_stored": tried and not stored, with the reason
    OutsideRange, ///< "outside_range": its number is outside --range
};

/// What info.json says of the album before its first photo.
struct InfoJsonStart {
    std::string program;
    std::string version;
    /// The album address and the site base as the run used them; written without their
    /// passwords (ag::WithoutPassword).
    std::string album;
    std::string siteBase;
    std::chrono::system_clock::time_point startTime;
};

/// What info.json says of the album once its run has ended.
struct InfoJsonEnd {
    /// The photo count the album's first page declared; 0 when the run ended before.
    int declared = 0;
    /// The numbered album pages read.
    int pagesRead = 0;
    std::chrono::system_clock::time_point endTime;
    int exitStatus = 0;
    /// The reason given to the photos found that never came to an end (the failure that
    /// ended the run).
    std::string unsettledReason;
};

/// Writes an album's info.json photo by photo: the file is staged beside its target
/// (ag::StagedFile, so it is removed if the process ends at once) and renamed into place by
/// Finish alone, so a reader sees the whole file of a run or the one before it, never part.
///
/// The file is one JSON object: "program", "version", "album", "site_base", "start_time",
/// "photos" (in the album's order), then "declared", "pages_read", "end_time" (times in UTC,
/// ISO 8601: "2027-01-04T13:58:43Z") and "exit_status". Each photo has "number", "title",
/// "file_name", "address", "page_address" (null when none), "state" (PhotoState's names), and
/// as its state has them "reason" (not stored), "bytes" (stored, skipped) and "sha256"
/// (stored, lowercase hex); bytes and digest are left out when they could not be read.
/// Addresses are written without their passwords. Titles are Windows-1251 bytes, decoded; a title
/// holding a byte that the code page leaves undefined (0x98) has U+FFFD in its place in "title" and
/// all its raw bytes in lowercase hex in "title_bytes". Any other text that is not UTF-8 (an
/// address from a page, a reason from the system) has U+FFFD for each byte that is not, so the file
/// is always valid JSON.
///
/// Photos are told as found in the album's order and may come to their end in any order; a
/// photo is written once it and every photo before it have come to their end, so the writer
/// holds only the photos that wait for an earlier one.
class InfoJsonWriter {
public:
    static constexpr std::string_view kFileName = "info.json";

    /// Stages `folder` + kFileName (`folder` ends in "/") and writes the start. Throws
    /// ag::EFCreateError when the staging file cannot be made, ag::EWriteError when it cannot
    /// be written.
    InfoJsonWriter(const std::string& folder, const InfoJsonStart& start);

    /// The next photo of the album (numbers follow on from 1).
    void Found(const PhotoFacts& facts);
    /// Photo `number`, told as found, came to its end. A photo not told as found, or told
    /// already, is ignored. Each may throw ag::EWriteError.
    void Stored(int number, std::optional<std::uint64_t> bytes, const std::string& sha256);
    void Skipped(int number, std::optional<std::uint64_t> bytes);
    void Known(int number);
    void NotStored(int number, const std::string& reason);
    void OutsideRange(int number);

    /// Writes the photos still held (those that never came to an end as not stored, with
    /// `end.unsettledReason`) and the end, and renames the file into place. Throws
    /// ag::EWriteError when the file cannot be written or renamed (the staging file is then
    /// removed).
    void Finish(const InfoJsonEnd& end);

    /// The facts of photo `number` when it is found and has not come to its end; else nullptr.
    const PhotoFacts* Waiting(int number) const;
    /// The photos found and not yet written.
    std::size_t Held() const { return held_.size(); }
    /// The path the file is renamed to.
    const std::string& Target() const { return file_->Target(); }

private:
    struct Entry {
        PhotoFacts facts;
        std::optional<PhotoState> state;
        std::string reason;
        std::optional<std::uint64_t> bytes;
        std::string sha256;
    };

    /// Photo `number` came to its end in `state`, unless it is not held or came to it already.
    void End(int number, PhotoState state, const std::string& reason,
             std::optional<std::uint64_t> bytes, const std::string& sha256);
    /// Writes out the photos at the front that have come to their end.
    void WriteReady();
    void WritePhoto(const Entry& photo);
    void Put(std::string_view text);

    std::unique_ptr<StagedFile> file_;
    std::map<int, Entry> held_;
    bool firstPhoto_ = true;
};

/// `time` in UTC as ISO 8601 to the second: "2027-01-04T13:58:43Z".
std::string IsoUtcTime(std::chrono::system_clock::time_point time);

} // namespace ag::cli
