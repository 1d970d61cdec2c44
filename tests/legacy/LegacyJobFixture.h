#pragma once

// What the tests of the legacy download job share: albums in the older layout served by a
// loopback server, and a fixture that runs one job on a fake window into a temporary folder.

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LineLayout.h"
#include "common/core/AlbumRun.h"
#include "common/core/JobResult.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace legacytest {

/// One photo of a served album.
struct Photo {
    std::string title;     ///< UTF-8; served as Windows-1251
    std::string thumbnail; ///< the address on the image line
    std::string target;    ///< where the photo is served ("" for nowhere)
    std::string body;
    std::string imageLine; ///< when set, the image line as it stands instead of a built one
    bool hasTitleLine = true;
};

/// Photo k: title "Фото k", served at "/photos/k.jpg" with the body "jpeg bytes of photo k".
Photo NumberedPhoto(int k);
/// Photos 1 to `count`.
std::vector<Photo> NumberedPhotos(int count);

/// An album page in the older layout, as Windows-1251 bytes with CR LF line ends: the count
/// line (marker after other text), a decoy image link after other text, and for each photo
/// an indented image line and an indented title line.
std::string AlbumPage(const std::string& countLine, const std::vector<Photo>& photos);

/// The line that declares `count` photos.
std::string CountLine(const std::string& count);

/// Serves album `id` on `server`: the first page and pages 1.. at `perPage` photos a page,
/// each declaring `count`, and every photo at its target.
void ServeAlbum(agtest::LoopbackServer& server, const std::string& id, const std::string& count,
                int perPage, const std::vector<Photo>& photos);

/// A job of the legacy program on a fake window, against a loopback server that is also its
/// site, into a folder "photos" of a temporary folder (which does not exist before the job),
/// with its page files in a temporary folder of their own.
class LegacyJobTest : public ::testing::Test {
public:
    void SetUp() override;

    /// Serves album `id`: the first page and pages 1.. at `perPage` photos a page, each
    /// declaring `count`, and every photo at its target.
    void ServeAlbum(const std::string& id, const std::string& count, int perPage,
                    const std::vector<Photo>& photos) {
        legacytest::ServeAlbum(server, id, count, perPage, photos);
    }

    void ServeFirstPage(const std::string& page) {
        server.Add("/album.php?id=1234", agtest::LoopbackServer::Reply::Ok(page));
    }

    ag::JobResult Run() {
        legacy::LineLayout layout;
        return ag::AlbumRun(window, window, layout, http).Run(siteBase);
    }

    std::string File(const std::string& name) const { return folder + "/" + name; }

    /// Names of the files in the destination folder (hidden ones included), sorted.
    std::vector<std::string> FolderEntries() const { return agtest::FileNames(folder); }

    /// The page files there are now: those in the test's own temporary folder.
    std::vector<std::string> PageFiles() const;

    /// How often `target` was requested.
    int Requested(const std::string& target) const { return server.TimesRequested(target); }

    void ExpectIdle() const {
        EXPECT_EQ(window.caption, "Скачать");
        EXPECT_EQ(window.handler, agtest::FakeWindow::ButtonHandler::Download);
    }

    QTemporaryDir dir;
    /// The temporary folder of the job's page files.
    std::string pageFolder = dir.path().toStdString() + "/tmp";
    agtest::ScopedVariable tmpdir{"TMPDIR", pageFolder};
    agtest::LoopbackServer server;
    legacy::Http10Client http;
    agtest::FakeWindow window;
    std::string folder;
    std::string siteBase;
};

} // namespace legacytest
