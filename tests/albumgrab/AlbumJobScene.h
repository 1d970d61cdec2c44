#pragma once

#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/RegexLayout.h"
#include "common/core/AlbumRun.h"
#include "common/core/Cp1251.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace albumjobtest {

using Reply = agtest::LoopbackServer::Reply;
using End = ag::JobResult::End;
using Handler = agtest::FakeWindow::ButtonHandler;
namespace fs = std::filesystem;
namespace texts = ag::texts;
using agtest::EntryNames;
using agtest::ReadFile;
using agtest::WriteFile;

/// The album's path on the site; its photos' link paths are "/ivan/7/<id>".
inline const std::string kAlbumPath = "/users/ivan/7/";
inline const std::string kWarningPath = kAlbumPath + "/warning/?accept=true";

inline std::string PhotoPath(const std::string& id) {
    return "/photo/ivan/7/" + id + ".jpg";
}

inline std::string PhotoBody(const std::string& id) {
    return "JPEG:" + id;
}

inline std::vector<std::string> Ids(int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back("p" + std::to_string(i));
    return ids;
}

inline std::vector<std::string> Titles(int count) {
    std::vector<std::string> titles;
    for (int i = 1; i <= count; ++i)
        titles.push_back("Photo " + std::to_string(i));
    return titles;
}

/// An album page in the site's layout, as Windows-1251 bytes: the declared count (omitted when
/// `countText` is empty), then a row per photo with its link and its title (UTF-8 here).
inline std::string AlbumPage(const std::optional<std::string>& countText,
                             const std::vector<std::string>& ids,
                             const std::vector<std::string>& titles) {
    std::string html = "<html><head><title>Альбом</title></head><body>\n";
    if (countText)
        html += "<div class=\"photoname\">\n\t" + *countText + " фото</div>\n";
    html += "<table>\n";
    for (std::size_t k = 0; k < std::max(ids.size(), titles.size()); ++k) {
        if (k < ids.size())
            html += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + ids[k] +
                    "/\"><img src=\"/thumb/" + ids[k] + ".jpg\"></a></td>\n";
        if (k < titles.size())
            html += "<td class=\"middle2\"><div class=\"photoname\"> <b>" + titles[k] +
                    "</b></div></td></tr>\n";
    }
    html += "</table></body></html>\n";
    return ag::Utf8ToCp1251(html);
}

/// The site's content-warning page: it links to the acceptance address.
inline std::string WarningPage() {
    return ag::Utf8ToCp1251("<html><body>Только для взрослых. <a href=\"" + kWarningPath +
                            "\">Войти</a></body></html>\n");
}

inline std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

/// One job against an album on a loopback server, with its own destination folder and its own
/// temporary folder (TMPDIR), so that the job's page file can be watched.
class AlbumJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { albumgrab::PrepareMatcher(); }

    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(dest_.isValid());
        if (const char* old = std::getenv("TMPDIR"))
            savedTmpDir_ = old;
        ::setenv("TMPDIR", temp_.path().toLocal8Bit().constData(), 1);
        ASSERT_EQ(QDir::tempPath(), temp_.path());
        window.album = server.Base() + kAlbumPath;
        window.folder = dest_.path().toStdString() + "/photos";
    }

    void TearDown() override {
        EXPECT_EQ(PageFiles(), 0) << "the job's page file outlived the job";
        if (savedTmpDir_)
            ::setenv("TMPDIR", savedTmpDir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    /// Serves an album: its first page and its pages "?page=N" hold `perPage` rows each (links
    /// and titles sliced alike, then one empty page), and every photo answers with PhotoBody.
    void ServeAlbum(const std::string& countText, const std::vector<std::string>& ids,
                    const std::vector<std::string>& titles, int perPage, bool warning = false) {
        const auto slice = [perPage](const std::vector<std::string>& all, int page) {
            const std::size_t from = std::min(all.size(), std::size_t(page - 1) * perPage);
            const std::size_t to = std::min(all.size(), from + perPage);
            return std::vector<std::string>(all.begin() + from, all.begin() + to);
        };
        const std::string first = AlbumPage(countText, slice(ids, 1), slice(titles, 1));
        server.Add(kAlbumPath, Reply::Ok(warning ? WarningPage() : first));
        if (warning)
            server.Add(kWarningPath, Reply::Ok(first));
        const std::size_t rows = std::max(ids.size(), titles.size());
        // One page more than the rows fill, for albums that declare more than they hold.
        const int pages = int((rows + perPage - 1) / perPage) + 1;
        for (int page = 1; page <= pages; ++page)
            server.Add(kAlbumPath + "?page=" + std::to_string(page),
                       Reply::Ok(AlbumPage(countText, slice(ids, page), slice(titles, page))));
        for (const std::string& id : ids)
            server.Add(PhotoPath(id), Reply::Ok(PhotoBody(id)));
    }

    ag::JobResult Run() {
        albumgrab::RegexLayout layout(window);
        return ag::AlbumRun(window, window, layout, getter).Run(server.Base());
    }

    /// The destination folder as the job makes it.
    std::string Folder() const { return dest_.path().toStdString() + "/photos/"; }
    std::string Dest() const { return dest_.path().toStdString(); }

    std::string PageUrl(const std::string& id) const {
        return server.Base() + "/users/ivan/7/" + id + "/?do=full_image";
    }

    /// Page files of jobs in the temporary folder.
    int PageFiles() const {
        return int(QDir(temp_.path()).entryList({"albumgrab-page-*"}, QDir::Files).size());
    }

    /// The requests made for one target, in order.
    std::vector<agtest::LoopbackServer::Request> RequestsFor(const std::string& target) const {
        std::vector<agtest::LoopbackServer::Request> found;
        for (const auto& request : server.Requests())
            if (request.target == target)
                found.push_back(request);
        return found;
    }

    agtest::LoopbackServer server;
    albumgrab::HttpClient getter;
    agtest::FakeWindow window;

private:
    QTemporaryDir temp_;
    QTemporaryDir dest_;
    std::optional<std::string> savedTmpDir_;
};

} // namespace albumjobtest
