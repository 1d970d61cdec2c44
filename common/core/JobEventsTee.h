#pragma once

#include "common/core/JobEvents.h"

namespace ag {

/// Tells every notice to two listeners, `first` before `second`: a front end and a listener
/// that records the job beside it. Each notice of JobEvents is passed on as it came, so that
/// neither listener misses one. Both must outlive the tee.
class JobEventsTee : public JobEvents {
public:
    JobEventsTee(JobEvents& first, JobEvents& second) : first_(first), second_(second) {}

    void JobStarted() override;
    void StatusChanged(const std::string& text) override;
    void FinalStatusChanged(const std::string& text) override;
    void PhaseStarted(int steps) override;
    void StepDone() override;
    void RunningChanged(bool running) override;
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override;
    void PhotoSkipped(int number, const std::string& fileName) override;
    void PhotoListed(int number, const std::string& fileName, const std::string& address,
                     const std::string& referer) override;
    void PhotosNotFound(int declared, int found) override;
    void PhotosPastCeiling(int declared, int taken) override;
    void PageNotRead(int page, const std::string& status, const std::string& address) override;
    void PhotoStored(int number) override;
    void JobFailedAt(const std::string& step) override;
    void PhotosDeclared(int declared) override;
    void PhotoFound(const PhotoFacts& facts) override;
    void PhotoKnown(int number, const std::string& fileName) override;
    void PhotoOutsideRange(int number) override;

private:
    JobEvents& first_;
    JobEvents& second_;
};

} // namespace ag
