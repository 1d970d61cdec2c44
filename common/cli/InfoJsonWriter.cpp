/*
 * Builds the JSON text by hand around values that nlohmann serialises, so that each photo can go
 * out without the whole album in memory. The constructor opens the object and its "photos" array;
 * Found puts a photo into the ordered map held_, and End gives it a state and calls WriteReady,
 * which writes and drops the settled photos at the map's front. Finish settles the rest, drains
 * the map, closes the array and the object and commits the staged file, so it has to be the last
 * call.
 */
#include "common/cli/InfoJsonWriter.h"

#include "common/cli/FileDigest.h"
#include "common/core/AddressPassword.h"
#include "common/core/Cp1251.h"

#include <ctime>
#include <nlohmann/json.hpp>

namespace ag::cli {

namespace {

// Keys stay in the order they are written.
using json = nlohmann::ordered_json;

/// The byte that Windows-1251 leaves undefined.
constexpr char kUndefinedByte = '\x98';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// `value` as JSON text on one line. Bytes that are not UTF-8 become U+FFFD instead of
/// throwing (nlohmann's default), so that no text from a page or the system stops the file.
std::string Dumped(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string_view StateName(PhotoState state) {
    switch (state) {
    case PhotoState::Stored:
        return "stored";
    case PhotoState::Skipped:
        return "skipped";
    case PhotoState::Known:
        return "known";
    case PhotoState::NotStored:
        return "not_stored";
    case PhotoState::OutsideRange:
        return "outside_range";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new state has no name here.
    return "not_stored";
}

/// Adds "title" (and "title_bytes" when the code page cannot read every byte) to `photo`.
void PutTitle(json& photo, std::string_view whole) {
    std::string_view raw = whole;
    std::string text;
    bool faithful = true;
    // Decodes the pieces between undefined bytes one by one: the bytes 61 98 62 give "a", U+FFFD,
    // "b" as the title and "619862" as title_bytes.
    for (;;) {
        const std::size_t undefined = raw.find(kUndefinedByte);
        // Without a further undefined byte the count is npos, so substr takes the whole rest and
        // the last piece is added before the loop ends.
        text += Cp1251ToUtf8(raw.substr(0, undefined));
        if (undefined == std::string_view::npos)
            break;
        text += kReplacement;
        faithful = false;
        raw.remove_prefix(undefined + 1);
    }
    photo["title"] = text;
    if (!faithful)
        photo["title_bytes"] = LowerHex(whole);
}

} // namespace

std::string IsoUtcTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The format makes 20 characters for a four-digit year, well within 32; strftime returns 0
    // when the text does not fit, which gives an empty string.
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

InfoJsonWriter::InfoJsonWriter(const std::string& folder, const InfoJsonStart& start)
    : file_(std::make_unique<StagedFile>(folder + std::string(kFileName))) {
    std::string head = "{\n";
    const auto field = [&head](std::string_view name, const json& value) {
        head += "  " + Dumped(std::string(name)) + ": " + Dumped(value) + ",\n";
    };
    field("program", start.program);
    field("version", start.version);
    field("album", WithoutPassword(start.album));
    field("site_base", WithoutPassword(start.siteBase));
    field("start_time", IsoUtcTime(start.startTime));
    // The array stays open without a line break, which WritePhoto puts before each photo, so that
    // an album without photos closes as "[]".
    head += "  \"photos\": [";
    Put(head);
}

const PhotoFacts* InfoJsonWriter::Waiting(int number) const {
    const auto found = held_.find(number);
    return found == held_.end() || found->second.state ? nullptr : &found->second.facts;
}

void InfoJsonWriter::Found(const PhotoFacts& facts) {
    // A number found again while it is held starts over with no state.
    held_[facts.number] = Entry{facts, std::nullopt, {}, std::nullopt, {}};
}

void InfoJsonWriter::Stored(int number, std::optional<std::uint64_t> bytes,
                            const std::string& sha256) {
    End(number, PhotoState::Stored, {}, bytes, sha256);
}

void InfoJsonWriter::Skipped(int number, std::optional<std::uint64_t> bytes) {
    End(number, PhotoState::Skipped, {}, bytes, {});
}

void InfoJsonWriter::Known(int number) {
    End(number, PhotoState::Known, {}, std::nullopt, {});
}

void InfoJsonWriter::NotStored(int number, const std::string& reason) {
    End(number, PhotoState::NotStored, reason, std::nullopt, {});
}

void InfoJsonWriter::OutsideRange(int number) {
    End(number, PhotoState::OutsideRange, {}, std::nullopt, {});
}

void InfoJsonWriter::End(int number, PhotoState state, const std::string& reason,
                         std::optional<std::uint64_t> bytes, const std::string& sha256) {
    const auto found = held_.find(number);
    if (found == held_.end() || found->second.state)
        return;
    Entry& photo = found->second;
    photo.state = state;
    photo.reason = reason;
    photo.bytes = bytes;
    photo.sha256 = sha256;
    // One end can release several photos: with 2 and 3 settled and 1 still waiting nothing is
    // written, and the end of 1 then writes all three.
    WriteReady();
}

void InfoJsonWriter::WriteReady() {
    while (!held_.empty() && held_.begin()->second.state) {
        // The photo is erased only after it is written, since the call reads the entry in place.
        WritePhoto(held_.begin()->second);
        held_.erase(held_.begin());
    }
}

void InfoJsonWriter::WritePhoto(const Entry& photo) {
    json line = json::object();
    line["number"] = photo.facts.number;
    PutTitle(line, photo.facts.title);
    line["file_name"] = photo.facts.fileName;
    line["address"] = WithoutPassword(photo.facts.address);
    line["page_address"] = photo.facts.pageAddress.empty()
                               ? json(nullptr)
                               : json(WithoutPassword(photo.facts.pageAddress));
    line["state"] = StateName(*photo.state);
    if (*photo.state == PhotoState::NotStored)
        line["reason"] = photo.reason;
    if (photo.bytes)
        line["bytes"] = *photo.bytes;
    if (!photo.sha256.empty())
        line["sha256"] = photo.sha256;
    // The comma goes before a photo, not after it, because nobody knows yet whether another
    // follows, and JSON allows no trailing comma.
    Put((firstPhoto_ ? "\n    " : ",\n    ") + Dumped(line));
    firstPhoto_ = false;
}

void InfoJsonWriter::Finish(const InfoJsonEnd& end) {
    for (auto& [number, photo] : held_) {
        // Photos that settled behind a waiting one keep their own state: with 1 unsettled and 2
        // stored, 1 becomes not_stored and 2 is still written as stored.
        if (!photo.state) {
            photo.state = PhotoState::NotStored;
            photo.reason = end.unsettledReason;
        }
    }
    WriteReady();
    std::string tail = firstPhoto_ ? "],\n" : "\n  ],\n";
    tail += "  \"declared\": " + Dumped(end.declared) + ",\n";
    tail += "  \"pages_read\": " + Dumped(end.pagesRead) + ",\n";
    tail += "  \"end_time\": " + Dumped(IsoUtcTime(end.endTime)) + ",\n";
    tail += "  \"exit_status\": " + Dumped(end.exitStatus) + "\n}\n";
    Put(tail);
    file_->Commit();
}

void InfoJsonWriter::Put(std::string_view text) {
    file_->Write(text.data(), text.size());
}

} // namespace ag::cli
