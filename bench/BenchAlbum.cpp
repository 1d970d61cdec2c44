/*
 * Makes a synthetic one-page album and registers it on a loopback server. AlbumPage and
 * PhotoTarget must build the same "p<k>" id: the link "/users/bench/1/p1/" belongs to the image
 * "/photo/bench/1/p1.jpg".
 */
#include "bench/BenchAlbum.h"

#include "common/core/Cp1251.h"

namespace agbench {

std::string AlbumPage(int count) {
    std::string html = "<html><body>\n<div class=\"photoname\">\n\t" + std::to_string(count) +
                       " фото</div>\n<table>\n";
    for (int k = 1; k <= count; ++k) {
        const std::string id = "p" + std::to_string(k);
        html += "<tr><td class=\"picture\"><a href=\"/users/bench/1/" + id + "/\"><img></a></td>\n";
        html += "<td class=\"middle2\"><div class=\"photoname\"> <b>Photo " + std::to_string(k) +
                "</b></div></td></tr>\n";
    }
    html += "</table></body></html>\n";
    // Converted once, as a whole, because the literals above are UTF-8: "фото" shrinks from 8
    // bytes to 4.
    return ag::Utf8ToCp1251(html);
}

// Calls `photo` during registration, once for each k from 1 to count, so the replies are made
// before the job starts.
void ServeAlbum(agtest::LoopbackServer& server, int count,
                const std::function<agtest::LoopbackServer::Reply(int)>& photo) {
    const std::string page = AlbumPage(count);
    server.Add(kAlbumPath, agtest::LoopbackServer::Reply::Ok(page));
    server.Add(std::string(kAlbumPath) + "?page=1", agtest::LoopbackServer::Reply::Ok(page));
    for (int k = 1; k <= count; ++k)
        server.Add(PhotoTarget(k), photo(k));
}

std::string PhotoTarget(int k) {
    return "/photo/bench/1/p" + std::to_string(k) + ".jpg";
}

double SecondsSince(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace agbench
