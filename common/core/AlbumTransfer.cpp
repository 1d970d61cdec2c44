#include "common/core/AlbumTransfer.h"

#include "common/core/FileNameRules.h"
#include "common/core/FileSystem.h"
#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"

#include <algorithm>
#include <utility>

namespace ag {

AlbumTransfer::AlbumTransfer(JobInputs& inputs, JobEvents& events, PageLayout& layout,
                             AlbumRequests& requests, int width, std::uint64_t photoLimit,
                             const Album& album, std::unique_ptr<TempPageFile> pageFile,
                             JobResult& result)
    : inputs_(inputs), events_(events), layout_(layout), requests_(requests), width_(width),
      photoLimit_(photoLimit), album_(album), pageFile_(std::move(pageFile)), result_(result) {
    // At a width above 1 every page has a file of its own, so that no more than N exist.
    if (width_ > 1)
        pageFile_.reset();
}

void AlbumTransfer::Run() {
    events_.PhaseStarted(album_.pageCount);
    // Next gives nothing while pages or photos under way fill their places, and is asked again
    // as each request ends; FetchMany ends once it gives nothing with none under way.
    requests_.FetchMany(
        width_, [this] { return Next(); },
        [this](int index, std::exception_ptr failure) { Done(index, failure); });
    if (scanOpen_)
        CloseScan();
}

std::optional<AlbumRequests::Request> AlbumTransfer::Next() {
    if (width_ > 1)
        inputs_.ProcessMessages();
    if (scanOpen_) {
        if (PagesLeft() && static_cast<int>(pages_.size()) < width_)
            return NextPage();
        if (pages_.empty() && !PagesLeft())
            CloseScan();
    }
    if (static_cast<int>(arrived_.size() + photoOfRequest_.size()) >= 2 * width_)
        return std::nullopt;
    if (auto photo = NextPhoto())
        return photo;
    return std::nullopt;
}

bool AlbumTransfer::PagesLeft() const {
    return nextPage_ <= album_.pageCount && !inputs_.CancelRequested() &&
           !(album_.declared > album_.taken && layout_.PhotosFound() >= album_.taken);
}

std::optional<AlbumRequests::Request> AlbumTransfer::NextPage() {
    const int number = nextPage_++;
    if (width_ == 1) {
        events_.StatusChanged(texts::PageStatus(number, album_.pageCount));
        inputs_.ProcessMessages();
    }
    const std::string address = layout_.PageAddress(number);
    Page& page = pages_[number];
    page.address = address;
    if (!pageFile_)
        page.ownFile = std::make_unique<TempPageFile>();
    page.path = pageFile_ ? pageFile_->Path() : page.ownFile->Path();
    page.file = std::make_unique<FileSink>(page.path);
    page.bounded = std::make_unique<BoundedSink>(*page.file, kMaxPageBytes,
                                                 texts::PageTooLarge(address, kMaxPageBytes));
    pageOfRequest_[requestCount_++] = number;
    return AlbumRequests::Request{AlbumRequests::Kind::Page, address, {},
                                  page.bounded.get(),        nullptr, &page.errorStatus};
}

int AlbumTransfer::PhotosReady() const {
    return scanOpen_ ? std::min(layout_.PhotosFound(), album_.taken) : photoCount_;
}

std::optional<AlbumRequests::Request> AlbumTransfer::NextPhoto() {
    while (handedOut_ < PhotosReady() && !inputs_.CancelRequested()) {
        const int number = ++handedOut_;
        if (width_ == 1) {
            // A listing downloads nothing: the status stays at the pages.
            if (!inputs_.ListOnly())
                events_.StatusChanged(texts::PhotoStatus(number, photoCount_));
            inputs_.ProcessMessages();
        }
        const PageLayout::Photo photo = layout_.PhotoAt(number - 1);
        const std::string fileName = photo.fileName + std::string(kPhotoExtension);
        if (inputs_.ListOnly()) {
            events_.PhotoListed(number, fileName, photo.address, photo.referer);
            ++result_.listed;
            // Its download would fail before any request: the listing says so as it would.
            if (const std::string refusal = requests_.Refusal(photo.address); !refusal.empty())
                PhotoFailed(number, fileName, refusal, photo.address, photo.address);
            Finish();
            continue;
        }
        const std::string target = inputs_.FolderText() + fileName;
        if (inputs_.SkipExisting() && FileExists(target)) {
            events_.PhotoSkipped(number, fileName);
            ++result_.skipped;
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
        Photo& started = photoOfRequest_[requestCount_++];
        started = Photo{number,          fileName,      photo.address, photo.address,
                        std::move(file), nextPage_ - 1, nullptr};
        return AlbumRequests::Request{AlbumRequests::Kind::Photo, photo.address, photo.referer,
                                      started.file.get(), &started.lastAddress};
    }
    return std::nullopt;
}

void AlbumTransfer::Done(int index, std::exception_ptr failure) {
    if (const auto page = pageOfRequest_.find(index); page != pageOfRequest_.end()) {
        Page& arrived = pages_.at(page->second);
        pageOfRequest_.erase(page);
        arrived.bounded.reset();
        arrived.file.reset();
        arrived.arrived = true;
        arrived.failure = failure;
        ReadPagesInOrder();
        return;
    }
    const auto photo = photoOfRequest_.find(index);
    photo->second.failure = failure;
    arrived_.push_back(std::move(photo->second));
    photoOfRequest_.erase(photo);
    SettlePhotos();
}

void AlbumTransfer::ReadPagesInOrder() {
    while (!pages_.empty() && pages_.begin()->second.arrived) {
        const int number = pages_.begin()->first;
        Page& page = pages_.begin()->second;
        // The first page in order that failed ends the job, whatever failed after it.
        if (page.failure) {
            events_.JobFailedAt(texts::PageStep(page.address));
            std::rethrow_exception(page.failure);
        }
        if (width_ > 1) {
            events_.StatusChanged(texts::PageStatus(number, album_.pageCount));
            inputs_.ProcessMessages();
        }
        if (!page.errorStatus.empty())
            events_.PageNotRead(number, page.errorStatus, page.address);
        layout_.TakePage(page.path, album_.taken);
        pages_.erase(pages_.begin());
        ++pagesRead_;
        events_.StepDone();
    }
    SettlePhotos();
}

void AlbumTransfer::SettlePhotos() {
    for (auto photo = arrived_.begin(); photo != arrived_.end();) {
        if (photo->pagesNeeded > pagesRead_) {
            ++photo;
            continue;
        }
        Photo settled = std::move(*photo);
        photo = arrived_.erase(photo);
        Settle(settled);
    }
}

void AlbumTransfer::Settle(Photo& photo) {
    try {
        if (photo.failure)
            std::rethrow_exception(photo.failure);
        photo.file->Commit();
        ++result_.downloaded;
        events_.PhotoStored(photo.number);
    } catch (...) {
        // A photo that cannot be stored fails alone, unless the requests say it ends the job.
        PhotoFailed(photo.number, photo.fileName, requests_.PhotoFailure(std::current_exception()),
                    photo.address, photo.lastAddress);
    }
    Finish();
}

void AlbumTransfer::CloseScan() {
    scanOpen_ = false;
    const int found = layout_.PhotosFound();
    if (found < album_.taken && !inputs_.CancelRequested()) {
        events_.PhotosNotFound(album_.taken, found);
        result_.notFound = album_.taken - found;
    }
    // Only photos that have a link and a name can be fetched; the layout kept no more than the
    // photos taken of either.
    photoCount_ = std::min(album_.taken, found);
    pageFile_.reset();
    events_.PhaseStarted(photoCount_);
    for (int i = 0; i < finished_; ++i)
        events_.StepDone();
}

void AlbumTransfer::PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                                const std::string& address, const std::string& lastAddress) {
    ++result_.failed;
    events_.PhotoFailed(number, fileName, reason, address, lastAddress);
}

void AlbumTransfer::Finish() {
    ++finished_;
    // Photos finish while pages are still read: the count they are told against is the one
    // the first page declared (at most the ceiling), which no later page changes.
    if (width_ > 1 && !inputs_.ListOnly())
        events_.StatusChanged(texts::PhotoStatus(finished_, album_.taken));
    // During the scan the steps are the pages'; the photos finished by then count when the
    // photos' phase starts.
    if (!scanOpen_)
        events_.StepDone();
    if (width_ > 1)
        inputs_.ProcessMessages();
}

} // namespace ag
