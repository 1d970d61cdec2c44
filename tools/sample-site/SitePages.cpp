/*
 * Builds each HTML body as a list of UTF-8 lines, which Page joins and encodes in one last step.
 * Album pages take their photos from SampleAlbum, one table row per photo, and end with a pager;
 * link targets come largely from the address functions, so that pages and requests agree on them.
 * The functions keep no state: the same arguments give the same bytes. Photos are linked by
 * root-relative paths in the current layout and the images of the older one by absolute addresses,
 * which is why its photo-bearing pages need the base.
 */
#include "tools/sample-site/SitePages.h"

#include "common/core/Cp1251.h"
#include "tools/sample-site/SiteAddresses.h"

#include <vector>

namespace sample::pages {

namespace {

/// Joins UTF-8 lines with CR LF and encodes them in Windows-1251.
std::string Page(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    // Encoding comes last, on the whole text: literals and titles are joined as UTF-8, and a part
    // encoded earlier would be converted twice.
    return ag::Utf8ToCp1251(text);
}

// The declared charset must match what Page encodes to, or a client that trusts the tag would
// misread the Cyrillic text.
std::string Head(const std::string& title) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1251\"><title>" +
           title + "</title></head>";
}

// The number is appended straight to `prefix`, so the prefix must end where the page number
// belongs. With 3 pages and current 2, pages 1 and 3 become links and 2 stands in bold without
// one. No pages gives an empty div.
std::string Pager(int pages, int current, const std::string& prefix) {
    std::string pager = "<div class=\"pager\">";
    for (int p = 1; p <= pages; ++p)
        pager += p == current ? " <b>" + std::to_string(p) + "</b>"
                              : " <a href=\"" + prefix + std::to_string(p) + "\">" +
                                    std::to_string(p) + "</a>";
    return pager + "</div>";
}

} // namespace

std::string AlbumPage(const SampleAlbum& album, int page) {
    std::vector<std::string> lines = {
        Head("Альбом " + std::to_string(kAlbumNumber) + " пользователя " + kUser),
        "<body>",
        "<h1>Пример альбома</h1>",
        "<div class=\"photoname\">",
        "    " + std::to_string(album.PhotoCount()) + " фото",
        "</div>",
        "<table class=\"album\">",
    };
    // Numbers run on across pages: with 12 photos a page, page 3 starts from 24 and its first row
    // shows 25, as n is raised before use.
    int n = (page - 1) * album.Settings().photosPerPage;
    for (const Photo& photo : album.Page(page)) {
        ++n;
        lines.push_back("<tr>");
        lines.push_back("<td class=\"picture\"><a href=\"/users" + LinkPath(photo) +
                        "/\"><img src=\"/thumb" + LinkPath(photo) +
                        ".jpg\" width=\"120\" alt=\"\"></a></td>");
        lines.push_back("<td class=\"middle2\">");
        // Number and title share one line but sit in separate elements, so the title can be told
        // from the number before it.
        lines.push_back("  <div class=\"photoname\">");
        lines.push_back("  <span class=\"n\">" + std::to_string(n) + ".</span> <b>" + photo.title +
                        "</b>");
        lines.push_back("  </div>");
        lines.push_back("</td>");
        lines.push_back("</tr>");
    }
    lines.push_back("</table>");
    // A link that is only a query keeps the path of the page it stands on, so the pager needs no
    // album address.
    lines.push_back(Pager(album.PageCount(), page, "?page="));
    lines.push_back("</body></html>");
    return Page(lines);
}

// The link is built from the number passed in, not from kAlbumNumber, so acceptance leads back to
// the album that was asked for.
std::string WarningPage(int albumNumber) {
    const std::string album = "/users/" + std::string(kUser) + "/" + std::to_string(albumNumber);
    return Page({
        Head("Внимание"),
        "<body>",
        "<h1>Внимание!</h1>",
        "<p>Альбом может содержать материалы только для взрослых.</p>",
        "<p><a href=\"" + album +
            "/warning/?accept=true\">Мне есть 18 лет, показать альбом</a></p>",
        "</body></html>",
    });
}

std::string EmptyAlbumPage(int albumNumber) {
    return Page({
        Head("Альбом " + std::to_string(albumNumber)),
        "<body>",
        "<h1>Альбом пуст</h1>",
        "<p>В этом альбоме пока нет фотографий.</p>",
        "</body></html>",
    });
}

std::string PhotoPage(const Photo& photo) {
    return Page({
        Head(photo.title),
        "<body>",
        "<h1>" + photo.title + "</h1>",
        "<p><img src=\"/photo" + LinkPath(photo) + ".jpg\" alt=\"\"></p>",
        "</body></html>",
    });
}

// Each entry of `lines` ends up as a line of its own, so a photo's image and title stay on
// separate lines, which a reader going line by line can rely on.
std::string LegacyAlbumPage(const SampleAlbum& album, int page, const std::string& base) {
    const std::string id = std::to_string(kAlbumNumber);
    std::vector<std::string> lines = {
        Head("Альбом " + id),
        "<body>",
        "<div class=\"photoname\">" + std::to_string(album.PhotoCount()) + " фото</div>",
        "<table>",
    };
    int n = 0;
    // n counts photos, not lines, so both lines of a photo get the same indent: four spaces for
    // the first photo, a tab for the second, spaces again for the third.
    for (const Photo& photo : album.Page(page)) {
        // Indented alternately with spaces and a tab, as the old pages were.
        const std::string indent = n++ % 2 ? "\t" : "    ";
        lines.push_back("<tr><td>");
        lines.push_back(indent + "<a href=\"/image.php?id=" + std::to_string(photo.id) +
                        "\"><img src=\"" + LegacyThumbnailAddress(base, photo) +
                        "\" border=0></a>");
        lines.push_back(indent + "<b class=notitle>" + photo.title + "</b>");
        lines.push_back("</td></tr>");
    }
    lines.push_back("</table>");
    // Unlike the current layout's pager, this prefix repeats the id: the album is named in the
    // query, which a link of "?pager=2" alone would replace.
    lines.push_back(Pager(album.PageCount(), page, "/album.php?id=" + id + "&pager="));
    lines.push_back("</body></html>");
    return Page(lines);
}

std::string LegacyEmptyAlbumPage(int albumNumber) {
    return Page({
        Head("Альбом " + std::to_string(albumNumber)),
        "<body>",
        "<p>В этом альбоме пока нет фотографий.</p>",
        "</body></html>",
    });
}

std::string LegacyPhotoPage(const Photo& photo, const std::string& base) {
    return Page({
        Head(photo.title),
        "<body>",
        "<b>" + photo.title + "</b><br>",
        "<img src=\"" + LegacyPhotoAddress(base, photo) + "\">",
        "</body></html>",
    });
}

std::string IndexPage(const std::string& base) {
    return Page({
        Head("Пример фотохостинга"),
        "<body>",
        "<h1>Пример фотохостинга</h1>",
        "<ul>",
        "<li><a href=\"" + AlbumAddress(base) + "\">Альбом (albumgrab)</a></li>",
        "<li><a href=\"" + LegacyAlbumAddress(base) + "\">Альбом (albumgrab-legacy)</a></li>",
        "</ul>",
        "</body></html>",
    });
}

// Status and reason appear in both title and heading; the reason goes through Page as well, so it
// must be UTF-8.
std::string ErrorPage(int status, const std::string& reason) {
    return Page({Head(std::to_string(status) + " " + reason),
                 "<body><h1>" + std::to_string(status) + " " + reason + "</h1></body></html>"});
}

} // namespace sample::pages
