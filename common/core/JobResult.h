#pragma once

#include <string>

namespace ag {

/// How a download job that did not fail came to its end, with every count of it.
struct JobResult {
    enum class End {
        Done,         ///< every photo was tried: "Готово..."
        Cancelled,    ///< a stop request ended it: "Отменено..."
        NoPhotoCount, ///< the album page declared no photo count; nothing was downloaded
        NoPhotoLinks, ///< the album page held no photo link; nothing was downloaded
    };
    End end = End::Done;
    /// Photos fetched and stored by the job.
    int downloaded = 0;
    /// Photos left alone because their file was already there.
    int skipped = 0;
    /// Photos tried and not stored (each told as JobEvents::PhotoFailed).
    int failed = 0;
    /// Photos neither requested nor written because the download archive knows them (listed
    /// too by a job that only lists its photos).
    int known = 0;
    /// Photos taken that the album's pages did not give (declared beyond found).
    int notFound = 0;
    /// Photos the album declares beyond the most a job takes.
    int pastCeiling = 0;
    /// Photos told as JobEvents::PhotoListed by a job that only lists them.
    int listed = 0;
    /// Photos handed out that the job's range does not take (JobEvents::PhotoOutsideRange).
    int outsideRange = 0;
    /// For NoPhotoCount and NoPhotoLinks, the program's own text saying so; empty otherwise.
    std::string message;
    /// For NoPhotoCount and NoPhotoLinks, the status of the first page's answer when it gave no
    /// page and was read all the same ("404 Not Found", as JobEvents::PageNotRead tells it);
    /// empty otherwise.
    std::string firstPageStatus;

    /// Photos taken (within the ceiling) that the job did not store and did not skip: the failed
    /// and those not found. For a listing, the photos it could not list.
    int TakenNotStored() const { return failed + notFound; }
    /// Photos of the album that are not in the folder after the job and were not skipped: those
    /// taken and not stored, and those past the ceiling.
    int NotStored() const { return TakenNotStored() + pastCeiling; }
};

} // namespace ag
