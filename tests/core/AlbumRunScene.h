#pragma once

// What the tests of the album run share: a scripted layout and scripted requests, and a run on
// a fresh folder and page folder over them.

#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"
#include "common/core/PhotoRange.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/ScopedVariable.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace agtest::albumrun {

/// A layout whose page n lists its photos one a line, "<n>-<i>"; photo "<n>-<i>" is at the
/// address "photo:<n>-<i>" and named after it. The first page gives `first`.
class ScriptedLayout : public ag::PageLayout {
public:
    FirstPage first;

    void Start(const std::string&, const std::string&) override { photos_.clear(); }
    FirstPage ReadFirstPage(const FetchPage& fetch) override {
        (void)fetch("page:0");
        return first;
    }
    std::string PageAddress(int page) const override { return "page:" + std::to_string(page); }
    void TakePage(const std::string& path, int taken) override {
        std::ifstream page(path);
        for (std::string line; std::getline(page, line) && int(photos_.size()) < taken;)
            photos_.push_back(line);
    }
    int PhotosFound() const override { return int(photos_.size()); }
    Photo PhotoAt(int index) const override {
        const std::string& id = photos_[std::size_t(index)];
        return {"photo:" + id, "ref:" + id, id, "title " + id};
    }

private:
    std::vector<std::string> photos_;
};

/// A photo answer that is no photo: the photo fails alone.
class ENoPhoto : public ag::Exception {
public:
    using Exception::Exception;
};

/// Requests answered from `bodies`: an address that is not there fails with ag::Exception
/// "no <address>" (which ends the job), one in `noPhoto` with ENoPhoto. Up to `width` requests
/// are under way at once, and the newest one ends first, so that ends come out of order.
class ScriptedRequests : public ag::AlbumRequests {
public:
    std::map<std::string, std::string> bodies;
    std::set<std::string> noPhoto;
    /// Every request, in the order they started.
    std::vector<std::string> started;
    /// The most requests under way at once.
    std::size_t mostAtOnce = 0;
    /// The most page files in `pageFolder` seen as a request started.
    std::size_t mostPageFiles = 0;
    std::string pageFolder;

    int MaxWidth() const override { return 16; }
    void FetchMany(int width, const Next& next, const Done& done) override {
        std::vector<std::pair<int, Request>> underWay;
        int index = 0;
        for (;;) {
            // Asked again after every end, as a real run asks: nothing now may be more later.
            while (int(underWay.size()) < width) {
                std::optional<Request> request = next();
                if (!request)
                    break;
                started.push_back(request->address);
                underWay.emplace_back(index++, *request);
                mostAtOnce = std::max(mostAtOnce, underWay.size());
                if (!pageFolder.empty())
                    mostPageFiles = std::max(mostPageFiles, agtest::EntryNames(pageFolder).size());
            }
            if (underWay.empty())
                return;
            const auto [requestIndex, request] = underWay.back();
            underWay.pop_back();
            std::exception_ptr failure;
            try {
                Answer(request);
            } catch (...) {
                failure = std::current_exception();
            }
            done(requestIndex, failure);
        }
    }
    std::string PhotoFailure(std::exception_ptr failure) const override {
        try {
            std::rethrow_exception(failure);
        } catch (const ENoPhoto& noPhoto) {
            return noPhoto.what();
        }
    }

private:
    void Answer(const Request& request) const {
        if (noPhoto.contains(request.address))
            throw ENoPhoto("no photo at " + request.address);
        const auto body = bodies.find(request.address);
        if (body == bodies.end())
            throw ag::Exception("no " + request.address);
        request.sink->Write(body->second.data(), body->second.size());
    }
};

/// An album run on a fresh folder and page folder, with a scripted layout and requests.
struct RunScene {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/photos/";
    std::string pageFolder = dir.path().toStdString() + "/tmp";
    agtest::ScopedVariable tmpdir{"TMPDIR", pageFolder};
    agtest::FakeWindow window;
    ScriptedLayout layout;
    ScriptedRequests requests;
    /// The run's range: every photo unless set.
    ag::PhotoRange range;
    /// The run's archive (nullptr: none) and abort count.
    ag::PhotoArchive* archive = nullptr;
    int abortAfter = 0;

    /// An album that declares `declared` photos at `perPage` a page, whose page n (from 1)
    /// lists `onPages[n - 1]` photos.
    RunScene(int declared, int perPage, const std::vector<int>& onPages) {
        std::filesystem::create_directories(pageFolder);
        window.album = "http://127.0.0.1:1/users/u/1/";
        window.folder = folder;
        layout.first.declared = declared;
        layout.first.photosPerPage = perPage;
        requests.bodies["page:0"] = "first page";
        requests.pageFolder = pageFolder;
        for (std::size_t n = 1; n <= onPages.size(); ++n) {
            std::string page;
            for (int i = 1; i <= onPages[n - 1]; ++i) {
                const std::string id = std::to_string(n) + "-" + std::to_string(i);
                page += id + "\n";
                requests.bodies["photo:" + id] = "jpeg " + id;
            }
            requests.bodies["page:" + std::to_string(n)] = page;
        }
    }

    ag::JobResult Run(int width) {
        ag::AlbumRun run(window, window, layout, requests);
        run.SetWidth(width);
        run.SetRange(range);
        run.SetArchive(archive);
        run.SetAbortAfter(abortAfter);
        return run.Run("http://127.0.0.1:1");
    }

    /// The requests of one kind ("page:", "photo:"), in the order they started.
    std::vector<std::string> Started(const std::string& kind) const {
        std::vector<std::string> chosen;
        for (const std::string& address : requests.started)
            if (address.starts_with(kind))
                chosen.push_back(address);
        return chosen;
    }
};

inline std::vector<std::string> Addresses(const std::string& kind,
                                          const std::vector<std::string>& ids) {
    std::vector<std::string> addresses;
    for (const std::string& id : ids)
        addresses.push_back(kind + id);
    return addresses;
}

} // namespace agtest::albumrun
