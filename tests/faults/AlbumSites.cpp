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

std::string DeclaredCount(const Scene& scene) {
    return scene.declared ? *scene.declared : std::to_string(scene.photos.size());
}

std::string CurrentLayoutPage(const Scene& scene) {
    std::string html = "<html><head><title>Альбом</title></head><body>\n<div class=\"photoname\">"
                       "\n\t" +
                       DeclaredCount(scene) + " фото</div>\n<table>\n";
    for (std::size_t k = 0; k < scene.photos.size(); ++k) {
        const std::string id = "p" + std::to_string(k + 1) + scene.photoIdSuffix;
        html += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + id +
                "/\"><img src=\"/thumb/" + id + ".jpg\"></a></td>\n";
        html += "<td class=\"middle2\"><div class=\"photoname\"> <b>" + scene.photos[k].title +
                "</b></div></td></tr>\n";
    }
    html += "</table></body></html>\n";
    return ag::Utf8ToCp1251(html);
}

std::string LegacyLayoutPage(const Scene& scene) {
    std::string html = "<html><head><title>Альбом</title></head>\r\n<body>\r\n"
                       "<td class=\"info\"><div class=\"photoname\">" +
                       DeclaredCount(scene) + " фото</div></td>\r\n";
    for (std::size_t k = 0; k < scene.photos.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        html += "    <a href=\"/image.php?id=" + n + "\"><img src=\"/photos/thumbnail/" + n +
                scene.photoIdSuffix + ".jpg\" alt=\"\"></a>\r\n";
        html += " \t <b class=notitle>" + scene.photos[k].title + "</b><br>\r\n";
    }
    html += "</body></html>\r\n";
    return ag::Utf8ToCp1251(html);
}

} // namespace

std::string AlbumAddress(Program program, const std::string& base) {
    return base + (program == Program::Albumgrab ? kAlbumPath : kLegacyAlbumPath);
}

std::string PhotoTarget(Program program, int index, const std::string& idSuffix) {
    const std::string n = std::to_string(index + 1) + idSuffix;
    return program == Program::Albumgrab ? "/photo/ivan/7/p" + n + ".jpg" : "/photos/" + n + ".jpg";
}

void ServeScene(agtest::LoopbackServer& server, Program program, const Scene& scene) {
    const bool current = program == Program::Albumgrab;
    const std::string first = current ? kAlbumPath : kLegacyAlbumPath;
    const std::string page = current ? CurrentLayoutPage(scene) : LegacyLayoutPage(scene);
    server.Add(first, scene.firstPageReply ? *scene.firstPageReply : Reply::Ok(page));
    server.Add(first + (current ? "?page=1" : "&pager=1"), Reply::Ok(page));
    for (int k = 0; k < static_cast<int>(scene.photos.size()); ++k) {
        const auto replaced = scene.photoReplies.find(k);
        server.Add(PhotoTarget(program, k, scene.photoIdSuffix),
                   replaced != scene.photoReplies.end() ? replaced->second
                                                        : Reply::Ok(scene.photos[k].body));
    }
    for (const auto& [target, reply] : scene.extraRoutes)
        server.Add(target, reply);
}

} // namespace faults
