#pragma once

#include "common/core/JobEvents.h"
#include "common/core/JobInputs.h"

namespace ag {

/// The steps that open every download job, in order: progress 0, the "getting album
/// information" status, one pump (a click queued before the job still runs the Download
/// handler there), then the job running (the front end clears its stop flag).
void StartJob(JobInputs& inputs, JobEvents& events);

/// Makes the folder text a folder that is really there, before the job's first request: a
/// leading "~/" becomes the home folder and the text ends in the path delimiter (the user sees
/// both changes in the edit); the folder is created with every missing parent. Throws
/// EJobInputError for an empty folder text, EFolderError naming the folder when it cannot be
/// created or written.
void PrepareFolder(JobInputs& inputs);

/// Tells the front end that the job no longer runs when it goes out of scope, so that every
/// end of a job, an early end or a failure included, leaves the front end idle.
class IdleOnExit {
public:
    explicit IdleOnExit(JobEvents& events) : events_(events) {}
    ~IdleOnExit() { events_.RunningChanged(false); }
    IdleOnExit(const IdleOnExit&) = delete;
    IdleOnExit& operator=(const IdleOnExit&) = delete;

private:
    JobEvents& events_;
};

} // namespace ag
