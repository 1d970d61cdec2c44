#pragma once

#include "common/core/PhotoFacts.h"

#include <string>

namespace ag {

/// What a download job tells its front end, one way: the front end answers nothing and the job
/// reads nothing back. Photo numbers count from 1 in the order of the download; a `fileName`
/// is the photo's file name without its folder. The notices do nothing unless a front end
/// reports them.
class JobEvents {
public:
    virtual ~JobEvents() = default;

    /// A job begins: its progress goes back to 0 (the length stays as it was).
    virtual void JobStarted() = 0;
    /// The status line's text.
    virtual void StatusChanged(const std::string& text) = 0;
    /// The job's final status text ("Готово...", "Отменено..."), told once in place of
    /// StatusChanged when the job ran to its end or stopped; a front end that shows it in a
    /// place of its own keeps it from the status line, any other shows it there.
    virtual void FinalStatusChanged(const std::string& text) { StatusChanged(text); }
    /// A phase of `steps` steps begins (the album's pages, its photos); none is done yet.
    virtual void PhaseStarted(int steps) = 0;
    /// One more step of the current phase is done.
    virtual void StepDone() = 0;
    /// True once a job runs and takes stop requests (the front end clears its stop flag then);
    /// false at every end of it, failures included.
    virtual void RunningChanged(bool running) = 0;

    /// The photo was not stored: `reason` is the failure's own message (it may span lines),
    /// `address` the photo's image address, `lastAddress` the address its request ended at
    /// after the redirects it followed (or refused to follow): `address` itself when there were
    /// none. The job goes on with the next photo.
    virtual void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                             const std::string& address, const std::string& lastAddress) {
        (void)number, (void)fileName, (void)reason, (void)address, (void)lastAddress;
    }
    /// The photo was left alone because its file was already there (the skip option).
    virtual void PhotoSkipped(int number, const std::string& fileName) {
        (void)number, (void)fileName;
    }
    /// The photo is known to the job's download archive (AlbumRun::SetArchive): it is neither
    /// requested nor written. A listing tells it just before the photo's PhotoListed.
    virtual void PhotoKnown(int number, const std::string& fileName) {
        (void)number, (void)fileName;
    }
    /// A job that only lists its photos (JobInputs::ListOnly) came to the photo: `referer` is
    /// its referring page (empty for none). Told in photo order, in place of its download.
    virtual void PhotoListed(int number, const std::string& fileName, const std::string& address,
                             const std::string& referer) {
        (void)number, (void)fileName, (void)address, (void)referer;
    }
    /// The album declares `declared` photos (of which the job takes at most kMaxAlbumPhotos)
    /// but its pages, read to the end, gave only `found` that can be fetched (each needs a
    /// link and a name). Told once per job, after the page scan, and only when found < declared.
    virtual void PhotosNotFound(int declared, int found) { (void)declared, (void)found; }
    /// The album declares `declared` photos, more than the job takes: it takes the first
    /// `taken` (kMaxAlbumPhotos). Told once per job, once the album's first page has been
    /// read, before its other pages are asked for.
    virtual void PhotosPastCeiling(int declared, int taken) { (void)declared, (void)taken; }
    /// Album page `page` (from 1; 0 for the album's first page, when the job goes on after it)
    /// at `address` was answered with `status` ("404 Not Found", with its tries), which gives
    /// no page; the older layout reads it as a page without photos, and the job goes on.
    virtual void PageNotRead(int page, const std::string& status, const std::string& address) {
        (void)page, (void)status, (void)address;
    }
    /// Photo `number` is stored in the folder.
    virtual void PhotoStored(int number) { (void)number; }
    /// The failure about to end the job came from `step` (texts::FirstPageStep,
    /// texts::PageStep): told just before the failure goes on, whose own message stays as it
    /// is.
    virtual void JobFailedAt(const std::string& step) { (void)step; }
    /// The album's first page declares `declared` photos. Told once per job, once that page
    /// has been read, unless it ends the job as an empty album.
    virtual void PhotosDeclared(int declared) { (void)declared; }
    /// The run hands out the photo, in the album's order, listed or fetched; told before
    /// anything else of it.
    virtual void PhotoFound(const PhotoFacts& facts) { (void)facts; }
    /// The photo's number is outside the range asked for: it is not requested, not listed and
    /// not lost.
    virtual void PhotoOutsideRange(int number) { (void)number; }
};

} // namespace ag
