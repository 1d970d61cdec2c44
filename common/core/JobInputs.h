#pragma once

#include <string>

namespace ag {

/// What a download job reads from its front end (the window, the command line, a test's fake),
/// each value afresh whenever the job needs it; texts are UTF-8.
class JobInputs {
public:
    virtual ~JobInputs() = default;

    /// The album address as entered.
    virtual std::string AlbumText() const = 0;
    /// The destination folder as entered.
    virtual std::string FolderText() const = 0;
    /// Makes the folder text the folder the job really uses (expanded, ending in "/"), so the
    /// user sees where photos go and later reads give it.
    virtual void SetFolderText(const std::string& text) = 0;
    /// Whether photos whose file is already in the folder are left alone.
    virtual bool SkipExisting() const = 0;
    /// Whether the job only lists the photos it would fetch (JobEvents::PhotoListed): it reads
    /// the album's pages as usual, but makes no folder and requests and writes no photo.
    virtual bool ListOnly() const { return false; }
    /// Whether the user asked the running job to stop after the step under way (Cancel, the
    /// first Ctrl-C).
    virtual bool CancelRequested() const = 0;
    /// Whether the job is to end at once, where it stands (Exit, the close box, a second Ctrl-C,
    /// SIGTERM, SIGHUP): a request under way is dropped and a pattern scan ends. Cheap; asked
    /// often while a request or a scan runs.
    virtual bool AbandonRequested() const = 0;
    /// Lets the front end handle what waits for it (clicks, edits, Ctrl-C), then returns. May
    /// throw to abandon the job where it stands (ag::EInterrupted).
    virtual void ProcessMessages() = 0;
};

} // namespace ag
