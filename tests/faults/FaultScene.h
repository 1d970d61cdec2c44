#pragma once

#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace faults {

/// Which of the two programs runs the job.
enum class Program { Albumgrab, Legacy };

const char* NameOf(Program program);
void PrintTo(Program program, std::ostream* out);

/// One photo of a served album.
struct Photo {
    std::string title;    ///< UTF-8; the page holds it in Windows-1251
    std::string fileName; ///< the name its file gets in the destination folder, ".jpg" included
    std::string body;     ///< the bytes served for it
};

/// An album as a loopback server serves it, with the faults injected into it. Every page of
/// the album is one page that lists every photo; photo k (from 0) is served at its layout's
/// address unless `photoReplies` replaces its answer.
struct Scene {
    std::vector<Photo> photos;
    /// The count that the album declares; the number of photos when not set.
    std::optional<std::string> declared;
    /// Follows the number of every photo in its link and its address (letters only), so that a
    /// site can make a photo's address as long as it likes.
    std::string photoIdSuffix;
    /// The photo (from 0; none when negative) whose link and address on the page hold a
    /// carriage return right after its number.
    int carriageReturnIn = -1;
    /// Replaces the answer for photo k.
    std::map<int, agtest::LoopbackServer::Reply> photoReplies;
    /// Replaces the answer for the album's first page.
    std::optional<agtest::LoopbackServer::Reply> firstPageReply;
    /// Further answers by target (path and query): the steps of a redirect loop, say.
    std::map<std::string, agtest::LoopbackServer::Reply> extraRoutes;
    /// Files in the destination folder before the job: name -> content.
    std::map<std::string, std::string> existing;
    /// The destination is a regular file (with this content) instead of a folder.
    std::optional<std::string> destinationFileContent;
    /// The job is asked to stop at the pump of this photo's status (from 1); 0 for never.
    int cancelAtPhoto = 0;
    /// The job is asked to stop at the pump of this album page's status (from 1), whatever
    /// the page count it shows; 0 for never.
    int cancelAtPage = 0;
    /// The largest photo the job stores, in bytes, when not the programs' own ceiling.
    std::optional<std::uint64_t> photoLimit;
    /// When not empty, the album address and the site base name a user "user" with this
    /// password; no failure may show it.
    std::string password;
};

/// What the sandbox offers to a fault while it is injected.
struct SceneContext {
    Program program;
    /// A file outside the destination whose content no job may copy or change.
    std::string secretFile;
};

/// How a job must end under a fault, and which photos it must have stored.
struct Outcome {
    /// Empty: the album page gave nothing to download (JobResult::End::NoPhotoCount or
    /// NoPhotoLinks), its text holding `message`.
    enum class End { Done, Cancelled, Fails, Empty };
    End end = End::Done;
    /// Photos stored, for Done and Cancelled.
    int downloaded = 0;
    /// A part of the failure's message, for Fails and Empty.
    std::string message;
    /// The photos (from 0) whose file must hold the served bytes afterwards; every other photo
    /// must have left no file, or the file that was there before, untouched.
    std::vector<int> stored;
    /// When not empty: a part of the reason of every photo told as not stored, and at least
    /// one is told.
    std::string failedReason;
    /// When not empty: how the address ends at which the request of every photo told as not
    /// stored ended, after its redirects.
    std::string failedLastAddress;
};

Outcome Done(int downloaded, std::vector<int> stored, std::string failedReason = {},
             std::string failedLastAddress = {});
Outcome Cancelled(int downloaded, std::vector<int> stored);
Outcome Fails(std::string message, std::vector<int> stored = {});
Outcome EndsEmpty(std::string message);

/// One row of the fault table: the fault, and the outcome each program must give.
struct FaultCase {
    std::string name;
    /// Shapes the album and injects the fault; the default album has three photos.
    std::function<void(Scene&, const SceneContext&)> inject;
    Outcome albumgrab;
    Outcome legacy;

    const Outcome& For(Program program) const {
        return program == Program::Albumgrab ? albumgrab : legacy;
    }
};

/// The default album: three photos with plain Cyrillic titles and binary bodies of some
/// kilobytes (every byte value, CR, LF, Ctrl-Z and NUL among them), a file "notes.txt" in the
/// destination and an old file under the name of photo 2 (index 1).
Scene DefaultScene();

/// A body of `size` bytes for photo `index`: every byte value occurs, the JPEG start first.
std::string PhotoBody(int index, std::size_t size);

using agtest::PrintTo;

} // namespace faults
