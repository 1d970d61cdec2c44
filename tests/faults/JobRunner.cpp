/*
 * Runs one download job inside the calling process and turns its ending into a JobRun. Each
 * program gets its own pair of HTTP component and page layout, while the same ag::AlbumRun drives
 * both.
 */
#include "tests/faults/JobRunner.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LineLayout.h"
#include "albumgrab/HttpClient.h"
#include "albumgrab/RegexLayout.h"
#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"

#include <exception>

namespace faults {

JobRun RunJob(Program program, agtest::FakeWindow& window, const std::string& siteBase,
              std::chrono::milliseconds connectLimit, std::chrono::milliseconds stallLimit,
              std::chrono::milliseconds lowSpeedWindow, std::uint64_t photoLimit) {
    // Both members start empty; if Run throws, its assignment is never reached and result stays
    // empty.
    JobRun run;
    try {
        if (program == Program::Albumgrab) {
            albumgrab::HttpClient getter;
            getter.SetTimeLimits(connectLimit, stallLimit, lowSpeedWindow);
            albumgrab::RegexLayout layout(window);
            ag::AlbumRun job(window, window, layout, getter);
            job.SetPhotoLimit(photoLimit);
            run.result = job.Run(siteBase);
        } else {
            // The callback holds window by reference, which is valid because getter is destroyed
            // before RunJob returns.
            legacy::Http10Client getter([&window] { window.ProcessMessages(); });
            getter.SetTimeLimits(connectLimit, stallLimit, lowSpeedWindow);
            legacy::LineLayout layout;
            ag::AlbumRun job(window, window, layout, getter);
            job.SetPhotoLimit(photoLimit);
            run.result = job.Run(siteBase);
        }
    } catch (const ag::Exception& failure) {
        // The message is kept word for word, since the tests compare it with the program's own
        // texts, such as kInterrupted.
        run.failure = failure.what();
    } catch (const std::exception& failure) {
        // Every failure a job lets go is an ag::Exception, shown to the user as it stands.
        run.failure = std::string("not an ag::Exception: ") + failure.what();
    }
    return run;
}

} // namespace faults
