/*
 * Turns the events of an album's run into calls on an InfoJsonWriter and closes with the run's
 * outcome. Photo events go through Record, which creates the writer when first needed and holds
 * back an exception, so that the run goes on and Finish throws it at the end. Passwords are taken
 * out of failure reasons before the writer gets them.
 */
#include "common/cli/InfoJsonRecorder.h"

#include "common/cli/FileDigest.h"
#include "common/core/AddressPassword.h"
#include "common/core/FileSystem.h"

#include <utility>

namespace ag::cli {

InfoJsonRecorder::InfoJsonRecorder(std::function<std::string()> folder, InfoJsonStart start)
    : folder_(std::move(folder)), start_(std::move(start)) {}

void InfoJsonRecorder::PhaseStarted(int) {
    ++phases_;
}

// Only steps of the first phase count as pages read; a step before any PhaseStarted is not
// counted.
void InfoJsonRecorder::StepDone() {
    if (phases_ == 1)
        ++pagesRead_;
}

// The folder is asked for at first use, so it need not be known when the recorder is made.
InfoJsonWriter& InfoJsonRecorder::Writer() {
    if (!writer_)
        writer_ = std::make_unique<InfoJsonWriter>(folder_(), start_);
    return *writer_;
}

// After the first failure the writer is dropped and later steps are ignored, so Finish reports the
// original cause.
void InfoJsonRecorder::Record(const std::function<void(InfoJsonWriter&)>& step) {
    if (failure_)
        return;
    try {
        step(Writer());
    } catch (...) {
        failure_ = std::current_exception();
        writer_.reset();
    }
}

void InfoJsonRecorder::PhotoFound(const PhotoFacts& facts) {
    Record([&](InfoJsonWriter& writer) { writer.Found(facts); });
}

void InfoJsonRecorder::PhotoStored(int number) {
    Record([&](InfoJsonWriter& writer) {
        const PhotoFacts* facts = writer.Waiting(number);
        if (!facts)
            return;
        // The file was just renamed into place: what is read back is what the run stored.
        if (const auto digest = DigestOfFile(folder_() + facts->fileName))
            writer.Stored(number, digest->bytes, digest->sha256);
        else
            writer.Stored(number, std::nullopt, {});
    });
}

void InfoJsonRecorder::PhotoSkipped(int number, const std::string& fileName) {
    // The name is appended without a separator, here and in PhotoStored, so folder_ must return a
    // path ending in "/".
    Record([&](InfoJsonWriter& writer) {
        writer.Skipped(number, RegularFileSize(folder_() + fileName));
    });
}

void InfoJsonRecorder::PhotoKnown(int number, const std::string&) {
    Record([&](InfoJsonWriter& writer) { writer.Known(number); });
}

void InfoJsonRecorder::PhotoOutsideRange(int number) {
    Record([&](InfoJsonWriter& writer) { writer.OutsideRange(number); });
}

void InfoJsonRecorder::PhotoFailed(int number, const std::string&, const std::string& reason,
                                   const std::string&, const std::string&) {
    Record([&](InfoJsonWriter& writer) { writer.NotStored(number, WithoutPasswords(reason)); });
}

void InfoJsonRecorder::Finish(int exitStatus, const std::string& failure,
                              std::chrono::system_clock::time_point endTime) {
    if (failure_)
        std::rethrow_exception(failure_);
    // With no writer and no folder there is nothing to finish. A folder that exists gets a writer
    // even when no photo event came.
    if (!writer_ && !DirectoryExists(folder_()))
        return;
    Writer().Finish({declared_, pagesRead_, endTime, exitStatus, WithoutPasswords(failure)});
    writer_.reset();
}

} // namespace ag::cli
