#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/BoundedSink.h"
#include "common/core/FileSink.h"
#include "common/core/JobEvents.h"
#include "common/core/JobInputs.h"
#include "common/core/JobResult.h"
#include "common/core/PageLayout.h"
#include "common/core/PhotoFile.h"
#include "common/core/TempPageFile.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ag {

/// The page scan, its closing and the photo download of one album run (AlbumRun, steps 3 to 5),
/// as one stream of requests at a width: see AlbumRun for the order at width 1 and at width N.
/// Used once.
class AlbumTransfer {
public:
    /// What the album's first page gave.
    struct Album {
        int declared = 0;
        /// The photos the job takes: the declared count, at most kMaxAlbumPhotos.
        int taken = 0;
        int pageCount = 0;
    };

    /// `pageFile` holds the first page; at width 1 every page goes through it, at a width above
    /// 1 it goes at once. Counts go into `result`. All references must outlive Run().
    AlbumTransfer(JobInputs& inputs, JobEvents& events, PageLayout& layout, AlbumRequests& requests,
                  int width, std::uint64_t photoLimit, const Album& album,
                  std::unique_ptr<TempPageFile> pageFile, JobResult& result);

    /// Runs to the last photo or a stop request. Throws what ends the job.
    void Run();

private:
    /// A page asked for and not yet read.
    struct Page {
        /// None when it goes through the job's page file.
        std::unique_ptr<TempPageFile> ownFile;
        std::string address;
        std::string path;
        std::unique_ptr<FileSink> file;
        std::unique_ptr<BoundedSink> bounded;
        bool arrived = false;
        std::exception_ptr failure;
        /// Set when the answer gives no page and is read all the same.
        std::string errorStatus;
    };
    /// A photo started and not yet stored or told as failed.
    struct Photo {
        int number = 0;
        std::string fileName;
        std::string address;
        std::string lastAddress;
        std::unique_ptr<PhotoFile> file;
        /// The pages asked for when it started: it is settled once they have all been read.
        int pagesNeeded = 0;
        std::exception_ptr failure;
    };

    std::optional<AlbumRequests::Request> Next();
    std::optional<AlbumRequests::Request> NextPage();
    std::optional<AlbumRequests::Request> NextPhoto();
    void Done(int index, std::exception_ptr failure);
    /// Reads the pages that have arrived, in page order, up to the first still under way.
    void ReadPagesInOrder();
    /// Stores or tells as failed the photos that have arrived and whose pages are all read.
    void SettlePhotos();
    void Settle(Photo& photo);
    /// Whether another page is to be asked for.
    bool PagesLeft() const;
    /// Step 4, once no page is left or under way.
    void CloseScan();
    /// The photos that may start now.
    int PhotosReady() const;
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress);
    /// A photo stored, skipped or failed.
    void Finish();

    JobInputs& inputs_;
    JobEvents& events_;
    PageLayout& layout_;
    AlbumRequests& requests_;
    const int width_;
    const std::uint64_t photoLimit_;
    const Album album_;
    std::unique_ptr<TempPageFile> pageFile_;
    JobResult& result_;

    bool scanOpen_ = true;
    int nextPage_ = 1;
    int pagesRead_ = 0;
    /// The photos that can be fetched, once the scan is closed.
    int photoCount_ = 0;
    int handedOut_ = 0;
    int finished_ = 0;
    /// The pages asked for and not yet read, by number.
    std::map<int, Page> pages_;
    /// The requests under way, by index: a page's number or a photo.
    std::map<int, int> pageOfRequest_;
    std::map<int, Photo> photoOfRequest_;
    int requestCount_ = 0;
    /// Photos that have arrived and wait for their pages to be read.
    std::vector<Photo> arrived_;
};

} // namespace ag
