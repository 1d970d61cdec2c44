/*
 * Builds album pages as the older site layout has them and registers them, with their photos, on a
 * loopback server. Text is put together as UTF-8 and converted to Windows-1251 only when a page is
 * complete, so titles stay UTF-8 in the tests. SetUp prepares the temporary folders and points the
 * fake window and the site address at the server; a test may then change these before it runs the
 * job.
 */
#include "tests/legacy/LegacyJobFixture.h"

#include "common/core/Cp1251.h"

#include <QDir>

#include <algorithm>

namespace legacytest {

Photo NumberedPhoto(int k) {
    const std::string n = std::to_string(k);
    return Photo{"Фото " + n, "/photos/thumbnail/" + n + ".jpg", "/photos/" + n + ".jpg",
                 "jpeg bytes of photo " + n, ""};
}

std::vector<Photo> NumberedPhotos(int count) {
    std::vector<Photo> photos;
    for (int k = 1; k <= count; ++k)
        photos.push_back(NumberedPhoto(k));
    return photos;
}

/// An album page in the older layout, as Windows-1251 bytes with CR LF line ends: the count
/// line (marker after other text), a decoy image link after other text, and for each photo
/// an indented image line and an indented title line.
std::string AlbumPage(const std::string& countLine, const std::vector<Photo>& photos) {
    std::string page = "<html><head><title>Альбом</title></head>\r\n<body>\r\n";
    page += countLine + "\r\n";
    // Were this link counted as an image line, every page would seem to hold one photo more and
    // the page count would come out wrong.
    page += "<p>Обложка: <a href=\"/image.php?id=0\"><img src=\"/cover/thumbnail/0.jpg\"></a>\r\n";
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const Photo& photo = photos[i];
        // Alternates tab and spaces so that both kinds of indentation are met as soon as a page
        // has two photos.
        page += i % 2 ? "\t" : "    ";
        page += photo.imageLine.empty()
                    ? "<a href=\"/image.php?id=" + std::to_string(i) + "\"><img src=\"" +
                          photo.thumbnail + "\" alt=\"\"></a>"
                    : photo.imageLine;
        page += "\r\n";
        if (photo.hasTitleLine)
            page += " \t <b class=notitle>" + photo.title + "</b><br>\r\n";
    }
    page += "</body></html>\r\n";
    return ag::Utf8ToCp1251(page);
}

std::string CountLine(const std::string& count) {
    return "<td class=\"info\"><div class=\"photoname\">" + count + " фото</div></td>";
}

void LegacyJobTest::SetUp() {
    // A fatal failure in SetUp keeps the test body from running without its folders.
    ASSERT_TRUE(dir.isValid());
    // TMPDIR already names this folder from the fixture's construction, but it has to exist before
    // a job can put page files there.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pageFolder)));
    folder = dir.path().toStdString() + "/photos";
    window.folder = folder; // no final "/": the job adds it
    window.album = server.Base() + "/album.php?id=1234&sort=2";
    siteBase = server.Base();
}

void ServeAlbum(agtest::LoopbackServer& server, const std::string& id, const std::string& count,
                int perPage, const std::vector<Photo>& photos) {
    using Reply = agtest::LoopbackServer::Reply;
    // Rounded up: 57 photos at 20 give (57 + 19) / 20 = 3. At least one page is served even
    // without photos, and perPage 0 skips the division.
    const int pages =
        perPage > 0 ? std::max<int>(1, (int(photos.size()) + perPage - 1) / perPage) : 1;
    for (int n = 1; n <= pages; ++n) {
        // Both ends are clamped to the list, so the last page may be short: photos 41 to 57 for
        // page 3 of 57 at 20. With perPage 0 both ends are 0 and the page is empty.
        const auto from = photos.begin() + std::min<std::size_t>((n - 1) * perPage, photos.size());
        const auto to = photos.begin() + std::min<std::size_t>(n * perPage, photos.size());
        const std::string page = AlbumPage(CountLine(count), {from, to});
        // Page 1 is served under two addresses, since the job asks for it once without a pager and
        // again as pager=1.
        if (n == 1)
            server.Add("/album.php?id=" + id, Reply::Ok(page));
        server.Add("/album.php?id=" + id + "&pager=" + std::to_string(n),
                   Reply::Ok(page, agtest::LoopbackServer::Framing::Close));
    }
    for (const Photo& photo : photos)
        if (!photo.target.empty())
            server.Add(photo.target, Reply::Ok(photo.body));
}

std::vector<std::string> LegacyJobTest::PageFiles() const {
    std::vector<std::string> paths;
    for (const std::string& name : agtest::FileNames(pageFolder))
        paths.push_back(pageFolder + "/" + name);
    return paths;
}

} // namespace legacytest
