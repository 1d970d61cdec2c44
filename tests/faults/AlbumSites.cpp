/*
 * Builds the pages of a made-up album site in two layouts and puts them on a loopback server; the
 * Program value picks the layout throughout. ServeScene registers a fixed route for the album page
 * and for each photo of a scene, while ServeTheLargestAlbum answers through a fallback that makes
 * its pages on request. Page text is put together in UTF-8 and sent as CP1251. The ids in the page
 * markup and the targets from PhotoTarget follow one numbering, so a change to one has to be made
 * in the other.
 */
#include "tests/faults/AlbumSites.h"

#include "common/core/Cp1251.h"

namespace faults {

namespace {

using Reply = agtest::LoopbackServer::Reply;

/// The current layout: album "/users/ivan/7/", pages "?page=N", photo k's link path
/// "/ivan/7/p<k+1>".
const std::string kAlbumPath = "/users/ivan/7/";
/// The older layout: album "/album.php?id=77", pages "&pager=N".
const std::string kLegacyAlbumPath = "/album.php?id=77";

// A declared count takes the place of the real one, so an album can claim more photos than it
// lists.
std::string DeclaredCount(const Scene& scene) {
    return scene.declared ? *scene.declared : std::to_string(scene.photos.size());
}

/// "\r" for the photo whose address holds one, else nothing.
std::string CarriageReturn(const Scene& scene, std::size_t k) {
    return static_cast<int>(k) == scene.carriageReturnIn ? "\r" : "";
}

std::string CurrentLayoutPage(const Scene& scene) {
    std::string html = "<html><head><title>Альбом</title></head><body>\n<div class=\"photoname\">"
                       "\n\t" +
                       DeclaredCount(scene) + " фото</div>\n<table>\n";
    for (std::size_t k = 0; k < scene.photos.size(); ++k) {
        // Ids count from 1 while k counts from 0, so the first photo is "p1". Both the link and
        // the thumbnail carry the carriage return and the suffix.
        const std::string id =
            "p" + std::to_string(k + 1) + CarriageReturn(scene, k) + scene.photoIdSuffix;
        html += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + id +
                "/\"><img src=\"/thumb/" + id + ".jpg\"></a></td>\n";
        html += "<td class=\"middle2\"><div class=\"photoname\"> <b>" + scene.photos[k].title +
                "</b></div></td></tr>\n";
    }
    html += "</table></body></html>\n";
    // Converted once at the end, so titles from the scene are written in UTF-8 like the markup.
    return ag::Utf8ToCp1251(html);
}

std::string LegacyLayoutPage(const Scene& scene) {
    std::string html = "<html><head><title>Альбом</title></head>\r\n<body>\r\n"
                       "<td class=\"info\"><div class=\"photoname\">" +
                       DeclaredCount(scene) + " фото</div></td>\r\n";
    for (std::size_t k = 0; k < scene.photos.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        // Here the link holds the bare number; only the thumbnail address takes the carriage
        // return and the suffix.
        html += "    <a href=\"/image.php?id=" + n + "\"><img src=\"/photos/thumbnail/" + n +
                CarriageReturn(scene, k) + scene.photoIdSuffix + ".jpg\" alt=\"\"></a>\r\n";
        html += " \t <b class=notitle>" + scene.photos[k].title + "</b><br>\r\n";
    }
    html += "</body></html>\r\n";
    return ag::Utf8ToCp1251(html);
}

} // namespace

std::string AlbumAddress(Program program, const std::string& base) {
    return base + (program == Program::Albumgrab ? kAlbumPath : kLegacyAlbumPath);
}

// The index counts from 0: index 0 without a suffix gives "/photo/ivan/7/p1.jpg" or
// "/photos/1.jpg". A scene's carriage return is not part of the target.
std::string PhotoTarget(Program program, int index, const std::string& idSuffix) {
    const std::string n = std::to_string(index + 1) + idSuffix;
    return program == Program::Albumgrab ? "/photo/ivan/7/p" + n + ".jpg" : "/photos/" + n + ".jpg";
}

std::string AlbumPage(Program program, const Scene& scene) {
    return program == Program::Albumgrab ? CurrentLayoutPage(scene) : LegacyLayoutPage(scene);
}

void ServeScene(agtest::LoopbackServer& server, Program program, const Scene& scene) {
    const bool current = program == Program::Albumgrab;
    const std::string first = current ? kAlbumPath : kLegacyAlbumPath;
    const std::string page = AlbumPage(program, scene);
    // A replacement reply covers only the bare album address; the same page asked for by its
    // number, 1, is still served whole.
    server.Add(first, scene.firstPageReply ? *scene.firstPageReply : Reply::Ok(page));
    server.Add(first + (current ? "?page=1" : "&pager=1"), Reply::Ok(page));
    for (int k = 0; k < static_cast<int>(scene.photos.size()); ++k) {
        // Replacements are keyed by the index from 0, not by the number in the address.
        const auto replaced = scene.photoReplies.find(k);
        server.Add(PhotoTarget(program, k, scene.photoIdSuffix),
                   replaced != scene.photoReplies.end() ? replaced->second
                                                        : Reply::Ok(scene.photos[k].body));
    }
    for (const auto& [target, reply] : scene.extraRoutes)
        server.Add(target, reply);
}

// The number appears in the link and the title, so rows with different numbers differ in both. The
// row is plain ASCII and has the same bytes in CP1251.
std::string RowOf(Program program, const std::string& n) {
    return program == Program::Albumgrab
               ? "<tr><td class=\"picture\"><a href=\"/users/ivan/7/p" + n +
                     "/\"></a></td>\n<td class=\"middle2\"><div class=\"photoname\"> <b>Photo " +
                     n + "</b></div></td></tr>\n"
               : "<a href=\"/image.php?id=" + n + "\"><img src=\"/photos/thumbnail/" + n +
                     ".jpg\"></a>\r\n<b class=notitle>Photo " + n + "</b>\r\n";
}

void ServeTheLargestAlbum(agtest::LoopbackServer& server, Program program, const Reply& other) {
    const bool current = program == Program::Albumgrab;
    const std::string first = current ? "/users/ivan/7/" : "/album.php?id=77";
    const std::string pageKey = first + (current ? "?page=" : "&pager=");
    // Makes page `number` when it is asked for; the links run on from page to page without
    // repeats. Page 1 holds 0 to 99999 and page 2 holds 100000 to 199999.
    const auto page = [program, current](long long number) {
        // Only this line has letters outside ASCII, so the rows are added without conversion.
        std::string text =
            ag::Utf8ToCp1251(current ? "<div class=\"photoname\">2147483647 фото</div>\n"
                                     : "<div class=\"photoname\">2147483647 фото</div>\r\n");
        for (long long i = 0; i < 100000; ++i)
            text += RowOf(program, std::to_string((number - 1) * 100000 + i));
        return text;
    };
    // The handler is called after this function has returned, so it captures its own copies of the
    // locals and of the reply.
    server.SetFallback(
        [page, first, pageKey, other](const agtest::LoopbackServer::Request& request) {
            if (request.target == first)
                return Reply::Ok(page(1));
            // A test for the prefix; the rest of the target is read as the page number, and
            // std::stoll throws if no number follows.
            if (request.target.rfind(pageKey, 0) == 0)
                return Reply::Ok(page(std::stoll(request.target.substr(pageKey.size()))));
            // Whatever is not an album page, photos included, gets the caller's reply.
            return other;
        });
}

} // namespace faults
