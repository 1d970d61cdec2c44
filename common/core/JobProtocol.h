#pragma once

#include "common/core/JobWindow.h"

namespace ag {

/// The steps that open every download job, in order: progress 0, the "getting album
/// information" status, one pump (a click queued before the job still runs the Download
/// handler there), the stop flag cleared, the button turned into Cancel.
void StartJob(JobWindow& window);

/// Makes the folder text a folder that is really there, before the job's first request: a
/// leading "~/" becomes the home folder and the text ends in the path delimiter (the user sees
/// both changes in the edit); the folder is created with every missing parent. Throws
/// EJobInputError for an empty folder text, EFolderError naming the folder when it cannot be
/// created or written.
void PrepareFolder(JobWindow& window);

/// Gives the Download button back its caption and handler when it goes out of scope, so that
/// every end of a job, an early end or a failure included, leaves the window idle.
class IdleButtonOnExit {
public:
    explicit IdleButtonOnExit(JobWindow& window) : window_(window) {}
    ~IdleButtonOnExit();
    IdleButtonOnExit(const IdleButtonOnExit&) = delete;
    IdleButtonOnExit& operator=(const IdleButtonOnExit&) = delete;

private:
    JobWindow& window_;
};

} // namespace ag
