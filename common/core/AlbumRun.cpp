#include "common/core/AlbumRun.h"

#include "common/core/AlbumLimit.h"
#include "common/core/AlbumTransfer.h"
#include "common/core/BoundedPageFetch.h"
#include "common/core/Exceptions.h"
#include "common/core/JobProtocol.h"
#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"
#include "common/core/TempPageFile.h"

#include <algorithm>
#include <utility>

namespace ag {

AlbumRun::AlbumRun(JobInputs& inputs, JobEvents& events, PageLayout& layout,
                   AlbumRequests& requests)
    : inputs_(inputs), events_(events), layout_(layout), requests_(requests) {}

void AlbumRun::SetWidth(int width) {
    width_ = std::clamp(width, 1, requests_.MaxWidth());
}

JobResult AlbumRun::Run(const std::optional<std::string>& siteBase) {
    const IdleOnExit idle(events_);
    StartJob(inputs_, events_);
    const std::string albumText = inputs_.AlbumText();
    const std::string jobSiteBase = JobSiteBase(siteBase, albumText);
    // A listing writes nothing, so it leaves the folder as it is, even a missing one.
    if (!inputs_.ListOnly())
        PrepareFolder(inputs_);
    layout_.Start(albumText, jobSiteBase);
    auto pageFile = std::make_unique<TempPageFile>();

    JobResult result;
    // The address and error status of the first page's last fetch.
    std::string firstAddress;
    std::string firstStatus;
    const PageLayout::FirstPage first =
        layout_.ReadFirstPage([&](const std::string& address) -> const std::string& {
            firstAddress = address;
            firstStatus.clear();
            try {
                FetchPage(address, pageFile->Path(), firstStatus);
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
        return result;
    }
    if (!firstStatus.empty())
        events_.PageNotRead(0, firstStatus, firstAddress);
    AlbumTransfer::Album album;
    album.declared = first.declared;
    album.taken = std::clamp(first.declared, 0, kMaxAlbumPhotos);
    if (album.declared > album.taken) {
        events_.PhotosPastCeiling(album.declared, album.taken);
        result.pastCeiling = album.declared - album.taken;
    }
    // The pages that hold the photos taken, at the first page's count a page.
    album.pageCount = album.taken == 0
                          ? 0
                          : static_cast<int>((std::int64_t{album.taken} + first.photosPerPage - 1) /
                                             first.photosPerPage);
    AlbumTransfer(inputs_, events_, layout_, requests_, width_, photoLimit_, album,
                  std::move(pageFile), result)
        .Run();

    const bool cancelled = inputs_.CancelRequested();
    events_.FinalStatusChanged(inputs_.ListOnly()
                                   ? texts::ListedStatus(cancelled, result.listed)
                                   : texts::FinalStatus(cancelled, result.downloaded));
    inputs_.ProcessMessages();
    result.end = cancelled ? JobResult::End::Cancelled : JobResult::End::Done;
    return result;
}

void AlbumRun::FetchPage(const std::string& address, const std::string& path,
                         std::string& errorStatus) {
    FetchBoundedPage(address, path, [&](ByteSink& sink) {
        bool given = false;
        std::exception_ptr failure;
        requests_.FetchMany(
            1,
            [&]() -> std::optional<AlbumRequests::Request> {
                if (std::exchange(given, true))
                    return std::nullopt;
                return AlbumRequests::Request{
                    AlbumRequests::Kind::Page, address, {}, &sink, nullptr, &errorStatus};
            },
            [&](int, std::exception_ptr pageFailure) { failure = pageFailure; });
        if (failure)
            std::rethrow_exception(failure);
    });
}

} // namespace ag
