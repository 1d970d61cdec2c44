#include "common/core/AlbumRun.h"

#include "common/core/AlbumLimit.h"
#include "common/core/Exceptions.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSystem.h"
#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"
#include "common/core/SiteBase.h"

#include <algorithm>
#include <utility>

namespace ag {

PageRequest::PageRequest(const std::string& address, const std::string& path)
    : address_(address), file_(path),
      bounded_(file_, kMaxPageBytes, texts::PageTooLarge(address, kMaxPageBytes)) {}

AlbumRequests::Request PageRequest::Request() {
    return AlbumRequests::Request{
        AlbumRequests::Kind::Page, address_, {}, &bounded_, nullptr, &errorStatus_};
}

std::string FetchPage(AlbumRequests& requests, const std::string& address,
                      const std::string& path) {
    PageRequest page(address, path);
    bool given = false;
    std::exception_ptr failure;
    requests.FetchMany(
        1,
        [&]() -> std::optional<AlbumRequests::Request> {
            if (std::exchange(given, true))
                return std::nullopt;
            return page.Request();
        },
        [&](int, std::exception_ptr pageFailure) { failure = pageFailure; });
    page.Close();
    if (failure)
        std::rethrow_exception(failure);
    return page.ErrorStatus();
}

AlbumRun::AlbumRun(JobInputs& inputs, JobEvents& events, PageLayout& layout,
                   AlbumRequests& requests)
    : inputs_(inputs), events_(events), layout_(layout), requests_(requests) {}

void AlbumRun::SetWidth(int width) {
    width_ = std::clamp(width, 1, requests_.MaxWidth());
    statusBeforeRequest_ = width_ == 1;
}

JobResult AlbumRun::Run(const std::optional<std::string>& siteBase) {
    const IdleOnExit idle(events_);
    // The one rule that ends a job where it stands: the requests ask the front end, for the
    // job's life only (the requests outlive it).
    struct AbortCheck {
        AlbumRequests& requests;
        ~AbortCheck() { requests.SetAbortCheck({}); }
    } const abortCheck{requests_};
    requests_.SetAbortCheck([this] { return inputs_.AbandonRequested(); });
    result_ = JobResult{};
    try {
        RunStream(siteBase);
    } catch (...) {
        // The page files and staged photos go before the front end hears the job is over.
        stream_ = Stream{};
        throw;
    }
    stream_ = Stream{};
    return result_;
}

void AlbumRun::RunStream(const std::optional<std::string>& siteBase) {
    stream_ = Stream{};
    stream_.known = KnownPhotos(archive_, abortAfter_);
    if (!ReadFirstPage(siteBase, result_))
        return;
    events_.PhaseStarted(stream_.pageCount);
    // Next gives nothing while pages or photos under way fill their places, and is asked again
    // as each request ends; FetchMany ends once it gives nothing with none under way.
    requests_.FetchMany(
        width_, [this] { return Next(); },
        [this](int index, std::exception_ptr failure) { Done(index, failure); });
    if (stream_.scanOpen)
        CloseScan();

    const bool cancelled = inputs_.CancelRequested();
    events_.FinalStatusChanged(inputs_.ListOnly()
                                   ? texts::ListedStatus(cancelled, result_.listed)
                                   : texts::FinalStatus(cancelled, result_.downloaded));
    inputs_.ProcessMessages();
    result_.end = cancelled ? JobResult::End::Cancelled : JobResult::End::Done;
}

bool AlbumRun::ReadFirstPage(const std::optional<std::string>& siteBase, JobResult& result) {
    StartJob(inputs_, events_);
    const std::string albumText = inputs_.AlbumText();
    stream_.albumText = albumText;
    const std::string jobSiteBase = JobSiteBase(siteBase, albumText);
    // A listing writes nothing, so it leaves the folder as it is, even a missing one.
    if (!inputs_.ListOnly())
        PrepareFolder(inputs_);
    layout_.Start(albumText, jobSiteBase);
    auto pageFile = std::make_unique<TempPageFile>();

    // The address and error status of the first page's last fetch.
    std::string firstAddress;
    std::string firstStatus;
    const PageLayout::FirstPage first =
        layout_.ReadFirstPage([&](const std::string& address) -> const std::string& {
            firstAddress = address;
            firstStatus.clear();
            try {
                firstStatus = FetchPage(requests_, address, pageFile->Path());
            } catch (const EInterrupted&) {
                throw;
            } catch (...) {
                events_.JobFailedAt(texts::FirstPageStep(address));
                throw;
            }
            return pageFile->Path();
        });
    if (first.emptyEnd) {
        result.end = *first.emptyEnd;
        result.message = first.emptyText;
        result.firstPageStatus = firstStatus;
        return false;
    }
    if (!firstStatus.empty())
        events_.PageNotRead(0, firstStatus, firstAddress);
    stream_.spareFiles.push_back(std::move(pageFile));
    stream_.declared = first.declared;
    events_.PhotosDeclared(first.declared);
    stream_.taken = std::clamp(first.declared, 0, kMaxAlbumPhotos);
    // Only the photos of the range past the ceiling are lost there.
    if (const std::int64_t past = range_.CountIn(std::int64_t{stream_.taken} + 1, stream_.declared);
        past > 0) {
        events_.PhotosPastCeiling(stream_.declared, stream_.taken);
        result.pastCeiling = static_cast<int>(past);
    }
    // The pages that hold the photos taken, and the range's last, at the first page's count a
    // page.
    const auto pagesFor = [&](int photos) {
        return photos == 0 ? 0
                           : static_cast<int>((std::int64_t{photos} + first.photosPerPage - 1) /
                                              first.photosPerPage);
    };
    stream_.pageCount = pagesFor(stream_.taken);
    stream_.lastWanted = static_cast<int>(
        std::min<std::int64_t>(stream_.taken, range_.Last().value_or(stream_.taken)));
    stream_.lastWantedPage = pagesFor(stream_.lastWanted);
    return true;
}

void AlbumRun::Tell(bool beforeRequest, const std::string& text) {
    if (beforeRequest == statusBeforeRequest_)
        events_.StatusChanged(text);
}

void AlbumRun::Pace(bool beforeRequest, const std::string* text) {
    if (beforeRequest != statusBeforeRequest_)
        return;
    if (text)
        events_.StatusChanged(*text);
    inputs_.ProcessMessages();
}

std::optional<AlbumRequests::Request> AlbumRun::Next() {
    Pace(false, nullptr);
    if (stream_.scanOpen) {
        if (PagesLeft() && static_cast<int>(stream_.pages.size()) < width_)
            return NextPage();
        if (stream_.pages.empty() && !PagesLeft())
            CloseScan();
    }
    if (static_cast<int>(stream_.arrived.size() + stream_.photoOfRequest.size()) >=
        kPhotosPerPlace * width_)
        return std::nullopt;
    return NextPhoto();
}

bool AlbumRun::PagesLeft() const {
    const int found = layout_.PhotosFound();
    if (stream_.nextPage > stream_.pageCount || inputs_.CancelRequested() ||
        stream_.known.StopAt() != 0 || (stream_.declared > stream_.taken && found >= stream_.taken))
        return false;
    if (stream_.lastWanted == stream_.taken)
        return true;
    // A range that ends before the album: the page that gives its last photo is the last one
    // read. Past the page that should hold it, each page may be that one: it waits for those
    // before it.
    return found < stream_.lastWanted &&
           (stream_.nextPage <= stream_.lastWantedPage || stream_.pages.empty());
}

std::optional<AlbumRequests::Request> AlbumRun::NextPage() {
    const int number = stream_.nextPage++;
    const std::string status = texts::PageStatus(number, stream_.pageCount);
    Pace(true, &status);
    const std::string address = layout_.PageAddress(number);
    Page& page = stream_.pages[number];
    if (stream_.spareFiles.empty()) {
        page.file = std::make_unique<TempPageFile>();
    } else {
        page.file = std::move(stream_.spareFiles.back());
        stream_.spareFiles.pop_back();
    }
    page.request = std::make_unique<PageRequest>(address, page.file->Path());
    stream_.pageOfRequest[stream_.requestCount++] = number;
    return page.request->Request();
}

int AlbumRun::PhotosReady() const {
    const int ready =
        stream_.scanOpen ? std::min(layout_.PhotosFound(), stream_.taken) : stream_.photoCount;
    return stream_.known.StopAt() != 0 ? std::min(ready, stream_.known.StopAt()) : ready;
}

std::optional<AlbumRequests::Request> AlbumRun::NextPhoto() {
    while (stream_.handedOut < PhotosReady() && !inputs_.CancelRequested()) {
        const int number = ++stream_.handedOut;
        // A listing downloads nothing: the status stays at the pages.
        const std::string status = texts::PhotoStatus(number, stream_.photoCount);
        Pace(true, inputs_.ListOnly() ? nullptr : &status);
        const PageLayout::Photo photo = layout_.PhotoAt(number - 1);
        const std::string fileName = photo.fileName + std::string(kPhotoExtension);
        events_.PhotoFound({number, photo.title, fileName, photo.address, photo.referer});
        if (!range_.Contains(number)) {
            events_.PhotoOutsideRange(number);
            ++result_.outsideRange;
            Finish();
            continue;
        }
        const bool known = stream_.known.Known(number - 1);
        if (known) {
            events_.PhotoKnown(number, fileName);
            ++result_.known;
        }
        if (inputs_.ListOnly()) {
            events_.PhotoListed(number, fileName, photo.address, photo.referer);
            ++result_.listed;
            // Its download would fail before any request: the listing says so as it would.
            if (const std::string refusal = requests_.Refusal(photo.address); !refusal.empty())
                PhotoFailed(number, fileName, refusal, photo.address, photo.address);
            Finish();
            continue;
        }
        if (known) {
            Finish();
            continue;
        }
        const std::string target = inputs_.FolderText() + fileName;
        if (inputs_.SkipExisting() && FileExists(target)) {
            events_.PhotoSkipped(number, fileName);
            ++result_.skipped;
            Record(photo, fileName, RegularFileSize(target).value_or(0));
            Finish();
            continue;
        }
        // Staged under its own temporary name: it appears under its name only once complete,
        // so a failure leaves no file and never damages one that was there.
        std::unique_ptr<PhotoFile> file;
        try {
            file = std::make_unique<PhotoFile>(target, photoLimit_);
        } catch (...) {
            PhotoFailed(number, fileName, requests_.PhotoFailure(std::current_exception()),
                        photo.address, photo.address);
            Finish();
            continue;
        }
        Photo& started = stream_.photoOfRequest[stream_.requestCount++];
        started = Photo{
            number,  fileName, photo.address, photo.address, std::move(file), stream_.nextPage - 1,
            nullptr, photo};
        return AlbumRequests::Request{AlbumRequests::Kind::Photo, photo.address, photo.referer,
                                      started.file.get(), &started.lastAddress};
    }
    return std::nullopt;
}

void AlbumRun::Done(int index, std::exception_ptr failure) {
    if (const auto page = stream_.pageOfRequest.find(index); page != stream_.pageOfRequest.end()) {
        Page& arrived = stream_.pages.at(page->second);
        stream_.pageOfRequest.erase(page);
        arrived.request->Close();
        arrived.arrived = true;
        arrived.failure = failure;
        ReadPagesInOrder();
        return;
    }
    const auto photo = stream_.photoOfRequest.find(index);
    photo->second.failure = failure;
    stream_.arrived.push_back(std::move(photo->second));
    stream_.photoOfRequest.erase(photo);
    SettlePhotos();
}

void AlbumRun::ReadPagesInOrder() {
    while (!stream_.pages.empty() && stream_.pages.begin()->second.arrived) {
        const int number = stream_.pages.begin()->first;
        Page& page = stream_.pages.begin()->second;
        // The first page in order that failed ends the job, whatever failed after it.
        if (page.failure) {
            events_.JobFailedAt(texts::PageStep(page.request->Address()));
            std::rethrow_exception(page.failure);
        }
        const std::string status = texts::PageStatus(number, stream_.pageCount);
        Pace(false, &status);
        if (!page.request->ErrorStatus().empty())
            events_.PageNotRead(number, page.request->ErrorStatus(), page.request->Address());
        layout_.TakePage(page.file->Path(), stream_.taken);
        LookUpNewPhotos();
        stream_.spareFiles.push_back(std::move(page.file));
        stream_.pages.erase(stream_.pages.begin());
        ++stream_.pagesRead;
        events_.StepDone();
    }
    SettlePhotos();
}

void AlbumRun::LookUpNewPhotos() {
    if (!stream_.known.Active())
        return;
    std::vector<PageLayout::Photo> photos;
    for (int i = stream_.known.Taken(); i < std::min(layout_.PhotosFound(), stream_.taken); ++i)
        photos.push_back(layout_.PhotoAt(i));
    // The row of photos that need no fetch counts a file already there only where a download
    // would leave it alone.
    const bool skips = inputs_.SkipExisting() && !inputs_.ListOnly();
    stream_.known.LookUp(photos, [&](const PageLayout::Photo& photo) {
        return skips &&
               FileExists(inputs_.FolderText() + photo.fileName + std::string(kPhotoExtension));
    });
}

void AlbumRun::Record(const PageLayout::Photo& photo, const std::string& fileName,
                      std::uint64_t bytes) {
    if (archive_ && !inputs_.ListOnly())
        archive_->Record(stream_.albumText, photo, fileName, bytes);
}

void AlbumRun::SettlePhotos() {
    for (auto photo = stream_.arrived.begin(); photo != stream_.arrived.end();) {
        if (photo->pagesNeeded > stream_.pagesRead) {
            ++photo;
            continue;
        }
        Photo settled = std::move(*photo);
        photo = stream_.arrived.erase(photo);
        Settle(settled);
    }
}

void AlbumRun::Settle(Photo& photo) {
    bool stored = false;
    try {
        if (photo.failure)
            std::rethrow_exception(photo.failure);
        photo.file->Commit();
        ++result_.downloaded;
        events_.PhotoStored(photo.number);
        stored = true;
    } catch (...) {
        // A photo that cannot be stored fails alone, unless the requests say it ends the job.
        PhotoFailed(photo.number, photo.fileName, requests_.PhotoFailure(std::current_exception()),
                    photo.address, photo.lastAddress);
    }
    // Recorded only with its file in place; a failure of the archive ends the job.
    if (stored)
        Record(photo.source, photo.fileName, photo.file->Bytes());
    Finish();
}

void AlbumRun::CloseScan() {
    stream_.scanOpen = false;
    const int found = layout_.PhotosFound();
    // Only the photos of the range that the pages did not give are lost; where the abort count
    // stopped, the photos after it are not looked at, and not lost either.
    const auto missing =
        static_cast<int>(range_.CountIn(std::int64_t{found} + 1, stream_.lastWanted));
    const int stopAt = stream_.known.StopAt();
    if (missing > 0 && !inputs_.CancelRequested() && stopAt == 0) {
        events_.PhotosNotFound(stream_.taken, found);
        result_.notFound = missing;
    }
    if (stopAt != 0)
        result_.pastCeiling = 0;
    // Only photos that have a link and a name can be fetched; the layout kept no more than the
    // photos taken of either.
    stream_.photoCount = std::min(stream_.taken, found);
    if (stopAt != 0)
        stream_.photoCount = std::min(stream_.photoCount, stopAt);
    stream_.spareFiles.clear();
    events_.PhaseStarted(stream_.photoCount);
    for (int i = 0; i < stream_.finished; ++i)
        events_.StepDone();
}

void AlbumRun::PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                           const std::string& address, const std::string& lastAddress) {
    ++result_.failed;
    events_.PhotoFailed(number, fileName, reason, address, lastAddress);
}

void AlbumRun::Finish() {
    ++stream_.finished;
    // Photos finish while pages are still read: the count they are told against is the one
    // the first page declared (at most the ceiling), which no later page changes.
    if (!inputs_.ListOnly())
        Tell(false, texts::PhotoStatus(stream_.finished, stream_.taken));
    // During the scan the steps are the pages'; the photos finished by then count when the
    // photos' phase starts.
    if (!stream_.scanOpen)
        events_.StepDone();
    Pace(false, nullptr);
}

void StartJob(JobInputs& inputs, JobEvents& events) {
    events.JobStarted();
    events.StatusChanged(texts::kGettingAlbumInfo);
    inputs.ProcessMessages();
    events.RunningChanged(true);
}

void PrepareFolder(JobInputs& inputs) {
    const std::string text = inputs.FolderText();
    if (text.empty())
        throw EJobInputError(texts::kEmptyFolder);
    // The expansion goes into the edit itself: the job reads the folder text afresh for every
    // photo, so the text must name the real folder, and the user sees where photos go.
    std::string folder = ExpandHomeFolder(text);
    if (folder.back() != kPathDelimiter)
        folder += kPathDelimiter;
    if (folder != text)
        inputs.SetFolderText(folder);
    folder = inputs.FolderText();
    std::string reason;
    if (!DirectoryExists(folder) && !CreateDirectories(folder, reason)) {
        // The system says "File exists" or "Not a directory"; the user needs to know which
        // file stands in the way.
        const std::string file = FileInTheWay(folder);
        throw EFolderError(
            texts::FolderNotCreated(folder, file.empty() ? reason : texts::IsAFile(file)));
    }
    if (!DirectoryWritable(folder, reason))
        throw EFolderError(texts::FolderNotWritable(folder, reason));
}

} // namespace ag
