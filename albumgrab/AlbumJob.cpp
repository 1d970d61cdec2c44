#include "albumgrab/AlbumJob.h"

#include "albumgrab/PatternMatcher.h"

#include <utility>

namespace albumgrab {

AlbumJob::AlbumJob(ag::JobInputs& inputs, ag::JobEvents& events, HttpClient& getter,
                   std::optional<std::string> siteBase)
    : layout_(inputs), run_(inputs, events, layout_, getter), inputs_(inputs), getter_(getter),
      siteBase_(std::move(siteBase)) {}

ag::JobResult AlbumJob::Run() {
    // The front end's own stop, for the job's life only: the client and the matcher outlive it.
    struct StopChecks {
        HttpClient& getter;
        ~StopChecks() {
            getter.SetAbortCheck({});
            SetMatchStopCheck({});
        }
    } const checks{getter_};
    const auto abandoned = [this] { return inputs_.AbandonRequested(); };
    getter_.SetAbortCheck(abandoned);
    SetMatchStopCheck(abandoned);
    return run_.Run(siteBase_);
}

} // namespace albumgrab
