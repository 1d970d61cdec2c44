#pragma once

#include "common/cli/InfoJsonWriter.h"
#include "common/core/JobEvents.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace ag::cli {

/// Hears one album's run, as a second listener beside the front end's, and writes its info.json
/// (InfoJsonWriter) in the run's folder: the photos as the run tells them, each stored one with
/// its size and SHA-256 read back from its file, the pages read (the steps of the run's first
/// phase) and the declared count.
///
/// The file is staged once the run has made its folder ready (at the first photo found, else at
/// Finish). A failure to write it never reaches the run: it is kept, recording stops, and Finish
/// throws it.
class InfoJsonRecorder : public JobEvents {
public:
    /// `folder` gives the run's folder text as the run reads it (ending in "/" once the run
    /// has made it ready); `start` what the file says before its photos.
    InfoJsonRecorder(std::function<std::string()> folder, InfoJsonStart start);

    void JobStarted() override {}
    void StatusChanged(const std::string&) override {}
    void FinalStatusChanged(const std::string&) override {}
    /// The first phase is the page scan, whose steps are the pages read.
    void PhaseStarted(int steps) override;
    void StepDone() override;
    void RunningChanged(bool) override {}

    void PhotosDeclared(int declared) override { declared_ = declared; }
    void PhotoFound(const PhotoFacts& facts) override;
    void PhotoStored(int number) override;
    void PhotoSkipped(int number, const std::string& fileName) override;
    void PhotoKnown(int number, const std::string& fileName) override;
    void PhotoOutsideRange(int number) override;
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override;

    /// Writes the file and renames it into place: the run ended at `endTime` with `exitStatus`,
    /// `failure` the message of the failure that ended it (empty for none), given to the photos
    /// that never came to an end. Writes nothing when the run's folder is not there (the run
    /// ended before it could make it). Throws the failure kept from the run, or the writer's.
    void Finish(int exitStatus, const std::string& failure,
                std::chrono::system_clock::time_point endTime);

private:
    /// Runs `step` on the writer (staged first if need be) unless a failure stopped recording;
    /// keeps the failure that `step` throws.
    void Record(const std::function<void(InfoJsonWriter&)>& step);
    /// Stages the file if it is not yet.
    InfoJsonWriter& Writer();

    std::function<std::string()> folder_;
    InfoJsonStart start_;
    std::unique_ptr<InfoJsonWriter> writer_;
    std::exception_ptr failure_;
    int phases_ = 0;
    int pagesRead_ = 0;
    int declared_ = 0;
};

} // namespace ag::cli
